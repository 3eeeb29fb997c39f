// The viewer screen's reads beside its page data: the project's documents and a number's revisions.
import { sendJson, type Reply } from '$lib/foundation/api';
import type { ProjectDocumentGroups } from './tabs';

export interface RevisionChoice {
	id: string;
	revision?: string | null;
	revisionDate?: string | null;
	dateModified?: string | null;
	isObsolete?: boolean | number | null;
}

/** The project's documents grouped as the backend delivers them; empty when the read fails. */
export async function projectDocuments(projectId: string): Promise<ProjectDocumentGroups> {
	try {
		const { ok, reply } = await sendJson<Reply & { data?: ProjectDocumentGroups }>('GET', `/api/documents/project-documents?projectId=${encodeURIComponent(projectId)}`);
		return ok && reply.success && reply.data && typeof reply.data === 'object' ? reply.data : {};
	} catch (error) {
		console.error('[documents/view]', error);
		return {};
	}
}

export async function documentRevisions(projectId: string, documentNumber: string): Promise<RevisionChoice[]> {
	try {
		const query = `projectId=${encodeURIComponent(projectId)}&documentNumber=${encodeURIComponent(documentNumber)}`;
		const { ok, reply } = await sendJson<Reply & { data?: RevisionChoice[] }>('GET', `/api/documents/project-documents/revisions?${query}`);
		return ok && reply.success && Array.isArray(reply.data) ? reply.data : [];
	} catch (error) {
		console.error('[documents/view]', error);
		return [];
	}
}
