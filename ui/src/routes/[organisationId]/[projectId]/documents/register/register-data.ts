import { loadDocumentsPage } from '../shared/page-load';
import type { RegisterPayload } from './+page';
import type { RegisterRow } from '../shared/types';

// Every revision (`allDocuments`) is most of the register's bytes and only the history view
// shows it, so the screen reads the current rows first and every revision when history is
// first shown.
export const FIRST_READ_FIELDS = 'data,revisionHistory,documentStatuses';

export function loadRegister(organisationId: string, projectId: string) {
	return loadDocumentsPage<{ documents: RegisterPayload }>(organisationId, projectId, `register?fields=${FIRST_READ_FIELDS}`, {
		documents: {}
	});
}

/** Every revision of the register, or null when the read fails. */
export async function loadAllRevisions(organisationId: string, projectId: string): Promise<RegisterRow[] | null> {
	const part = await loadDocumentsPage<{ documents: RegisterPayload }>(organisationId, projectId, 'register?fields=allDocuments', {
		documents: {}
	});
	return part.loadError ? null : (part.documents.allDocuments ?? null);
}
