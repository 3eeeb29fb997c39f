// Creating or activating a project's document lists from the setup card.
import { sendJson, type JsonResult } from '$lib/foundation/api';

const FAILED: JsonResult = { ok: false, status: 0, reply: {} };

/** Fails only when both the types and the statuses could not be created. */
export async function createDocumentDefaults(organisationId: string, projectId: string): Promise<string | null> {
	const base = `/api/projects/${encodeURIComponent(projectId)}/documents/templates`;
	const [types, statuses] = await Promise.all(
		['document-types', 'document-statuses', 'document-disciplines'].map((list) =>
			sendJson('POST', `${base}/${list}/defaults`, { organisationId }).catch(() => FAILED)
		)
	);
	if (!types.ok && !statuses.ok) return types.reply.message || 'Failed to create document settings';
	return null;
}

export async function activateDocumentTemplates(organisationId: string, projectId: string): Promise<string | null> {
	const result = await sendJson('POST', `/api/projects/${encodeURIComponent(projectId)}/activate-templates/documents`, { organisationId }).catch(() => null);
	if (result?.ok) return null;
	return result?.reply.error || 'Failed to activate document templates';
}
