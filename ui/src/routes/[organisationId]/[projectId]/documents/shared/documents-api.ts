// The backend calls of the document screens. Replies are values: callers check `ok` and `success`.
import { sendJson, type Reply } from '$lib/foundation/api';
import type { DocumentFormData, OptionEntry, OptionLists, ProjectOrganisation } from '$lib/components/documents/types';
import type { PageCountReply } from './open-document';

const enc = encodeURIComponent;

export interface TypedReply extends Reply {
	type?: string;
	details?: { failedIds?: string[]; failed?: number };
}

export function isTypedSuccess(result: { ok: boolean; reply: TypedReply }): boolean {
	return result.ok && result.reply.type === 'success';
}

export const documentsApi = {
	read: (id: string) => sendJson<Reply & { data?: DocumentFormData }>('GET', `/api/documents/${enc(id)}`),
	pageCount: async (id: string): Promise<PageCountReply | null> => {
		const result = await sendJson<Reply & PageCountReply>('GET', `/api/documents/${enc(id)}/pagecount`);
		return result.ok ? result.reply : null;
	},
	register: (body: Record<string, unknown>) => sendJson<TypedReply>('POST', '/api/documents/register', body),
	registerGrid: (documents: Record<string, unknown>[]) =>
		sendJson<TypedReply>('POST', '/api/documents/register-gridview', { documents }),
	create: (body: Record<string, unknown>) =>
		sendJson<Reply & { data?: { registerId?: string; organisationUserId?: string } }>('POST', '/api/documents/register/create', body),
	registerStatus: (documentIds: string[]) => sendJson<TypedReply>('POST', '/api/documents/register-status', { documentIds }),
	tempStatus: (documentIds: string[]) => sendJson<TypedReply>('POST', '/api/documents/temp-status', { documentIds }),
	bulkUpdate: (body: Record<string, unknown>) => sendJson<TypedReply>('POST', '/api/documents/bulk-update', body),
	updateFields: (id: string, body: Record<string, unknown>) =>
		sendJson('PATCH', `/api/documents/${enc(id)}/update-fields`, body),
	process: (id: string, patterns?: Record<string, unknown>, signal?: AbortSignal) =>
		sendJson<Reply & { data?: Record<string, unknown> }>(
			'POST',
			`/api/documents/${enc(id)}/process`,
			patterns ? { patterns } : {},
			{ signal }
		),
	markObsolete: (documentIds: string[]) => sendJson('POST', '/api/documents/mark-obsolete', { documentIds }),
	remove: (id: string) => sendJson('DELETE', `/api/documents/${enc(id)}`),
	publicLink: (body: { documentIds: string[]; expirationDays: 7 | 30; projectId: string; organisationId: string }) =>
		sendJson<Reply & { data?: { token?: string } }>('POST', '/api/documents/public-link', body)
};

function entries(value: unknown): OptionEntry[] {
	return Array.isArray(value) ? (value as OptionEntry[]) : [];
}

function listsFrom(source: Record<string, unknown> | undefined): OptionLists {
	return {
		documentTypes: entries(source?.documentTypes),
		documentStatuses: entries(source?.documentStatuses),
		documentDisciplines: entries(source?.documentDisciplines)
	};
}

/** The option lists for upload and editing, with their levels; null when they cannot be read. */
export async function loadUploadOptions(organisationId: string, projectId: string): Promise<OptionLists | null> {
	const query = `organisationId=${enc(organisationId)}&projectId=${enc(projectId)}`;
	const result = await sendJson<Reply & { data?: Record<string, unknown> }>('GET', `/api/documents/templates/load-for-upload?${query}`);
	return result.ok && result.reply.success ? listsFrom(result.reply.data) : null;
}

/** The project's plain option lists, as the supersede dialog uses them. */
export async function loadTemplates(organisationId: string, projectId: string): Promise<OptionLists | null> {
	const query = `organisationId=${enc(organisationId)}&projectId=${enc(projectId)}`;
	const result = await sendJson('GET', `/api/documents/templates?${query}`);
	return result.ok ? listsFrom(result.reply) : null;
}

export async function loadProjectOrganisations(projectId: string): Promise<ProjectOrganisation[] | null> {
	const result = await sendJson<Reply & { data?: ProjectOrganisation[] }>(
		'GET',
		`/api/documents/project-user-organisations?projectId=${enc(projectId)}`
	);
	return result.ok && result.reply.success && Array.isArray(result.reply.data) ? result.reply.data : null;
}
