// Creating or activating a project's mail lists from the setup card.
import { sendJson, type JsonResult } from '$lib/foundation/api';

const FAILED: JsonResult = { ok: false, status: 0, reply: {} };

/** Fails only when both the types and the statuses could not be created. */
export async function createMailDefaults(organisationId: string, projectId: string): Promise<string | null> {
	const base = `/api/projects/${encodeURIComponent(projectId)}/mail/templates`;
	let failure: string | null = null;
	const [types, statuses] = await Promise.all(
		['mail-types', 'mail-statuses', 'mail-responses'].map((list) =>
			sendJson('POST', `${base}/${list}/defaults`, { organisationId }).catch((error: unknown) => {
				failure ??= error instanceof Error && error.message ? error.message : 'Failed to create mail settings';
				return FAILED;
			})
		)
	);
	if (!types.ok && !statuses.ok) return failure ?? (types.reply.message || 'Failed to create mail settings');
	return null;
}

export async function activateMailTemplates(organisationId: string, projectId: string): Promise<string | null> {
	const result = await sendJson('POST', `/api/projects/${encodeURIComponent(projectId)}/activate-templates/mail`, { organisationId }).catch(() => null);
	if (result?.ok) return null;
	return result?.reply.error || 'Failed to activate mail templates';
}
