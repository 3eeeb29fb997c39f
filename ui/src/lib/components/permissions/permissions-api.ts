// The backend calls of the permission screens. A reply that is not JSON usually means the
// session ended and a sign-in page answered: it is reported as such rather than read as empty.
import { apiFetch } from '$lib/foundation/api';
import type { PermissionTemplate } from './template-rules';

const enc = encodeURIComponent;

export const INVALID_REPLY = 'Server returned an invalid response format. You may need to log in again.';

export interface CatalogueEntry {
	id: string;
	name: string;
	description?: string | null;
	category?: string | null;
}

export type Outcome<T> = { ok: true; reply: T } | { ok: false; error: string; status: number; statusText: string };

async function call<T extends { success?: boolean; error?: string }>(method: string, path: string, body?: unknown): Promise<Outcome<T>> {
	const response = await apiFetch(path, {
		method,
		body: body === undefined ? undefined : JSON.stringify(body),
		headers: body === undefined ? undefined : { 'Content-Type': 'application/json' }
	});
	let reply: T;
	try {
		reply = JSON.parse(await response.text()) as T;
	} catch {
		return { ok: false, error: INVALID_REPLY, status: response.status, statusText: response.statusText };
	}
	if (!response.ok || !reply || reply.success === false) {
		return { ok: false, error: reply?.error ?? '', status: response.status, statusText: response.statusText };
	}
	return { ok: true, reply };
}

export type TemplateScope = 'project' | 'organisation';

export interface TemplateBody {
	name: string;
	description: string;
	icon: string;
	permissions: { id: string; value: true }[];
}

export const permissionsApi = {
	catalogue: (scope: TemplateScope) => call<{ success?: boolean; error?: string; permissions?: CatalogueEntry[] }>('GET', `/api/permissions/${scope}`),
	templateValues: (templateId: string) =>
		call<{ success?: boolean; error?: string; templatePermissions?: { permissionId: string; value: boolean }[] }>('GET', `/api/permissions/template/${enc(templateId)}/permissions`),
	create: (scope: TemplateScope, body: TemplateBody & { organisationId: string; projectId?: string | null; scope: TemplateScope }) =>
		call<{ success?: boolean; error?: string; templateId?: string }>('POST', `/api/permissions/template/${scope}`, body),
	update: (templateId: string, body: TemplateBody) => call<{ success?: boolean; error?: string }>('PUT', `/api/permissions/template/${enc(templateId)}`, body),
	remove: (templateId: string) => call<{ success?: boolean; error?: string }>('DELETE', `/api/permissions/template/${enc(templateId)}`),
	assignProject: (userId: string, templateId: string | null) => call<{ success?: boolean; error?: string }>('PUT', '/api/permissions/project/user-template', { userId, templateId }),
	assignOrganisation: (organisationUserId: string, templateId: string | null, organisationId: string) =>
		call<{ success?: boolean; error?: string }>('PUT', '/api/permissions/organisation/user-template', { organisationUserId, templateId, organisationId })
};

export type { PermissionTemplate };
