// A template's permissions are read once per template while the app runs: every chooser and
// sheet that previews the same template shares the read.
import { directoryApi } from '$lib/components/people/directory-api';
import type { TemplatePermission } from '$lib/components/people/directory-types';

export type PermissionsRead = { ok: true; list: TemplatePermission[] } | { ok: false; error: string };

const reads = new Map<string, Promise<PermissionsRead>>();

async function read(templateId: string): Promise<PermissionsRead> {
	try {
		const { ok, reply } = await directoryApi.templatePermissions(templateId);
		if (ok && reply.success !== false && Array.isArray(reply.templatePermissions)) return { ok: true, list: reply.templatePermissions };
		return { ok: false, error: reply.error || 'Failed to load permissions' };
	} catch (error) {
		console.error('[TemplatePermissions]', error);
		return { ok: false, error: 'Failed to load permissions' };
	}
}

export function templatePermissions(templateId: string): Promise<PermissionsRead> {
	let pending = reads.get(templateId);
	if (!pending) {
		pending = read(templateId);
		reads.set(templateId, pending);
		// A failure is not kept: the next preview asks again.
		void pending.then((result) => {
			if (!result.ok) reads.delete(templateId);
		});
	}
	return pending;
}

/** Forgets a template whose permissions were just changed. */
export function forgetTemplate(templateId: string): void {
	reads.delete(templateId);
}
