import { loadDocumentsPage } from '../shared/page-load';
import type { RegisterPayload } from './+page';
import type { RegisterRow, RevisionHistory } from '$lib/components/documents/types';

// Every revision (`allDocuments`) is most of the register's bytes and only the history view
// shows it, so the screen reads the current rows first and every revision when history is
// first shown. The revision history (per number) only feeds the revision cards: it is read
// just after the first page shows.
export const FIRST_READ_FIELDS = 'data,documentStatuses';

export function loadRegister(organisationId: string, projectId: string) {
	return loadDocumentsPage<{ documents: RegisterPayload }>(
		organisationId,
		projectId,
		`register?fields=${FIRST_READ_FIELDS}`,
		{ documents: {} },
		{ packed: true }
	);
}

async function loadPart<K extends keyof RegisterPayload>(organisationId: string, projectId: string, field: K): Promise<NonNullable<RegisterPayload[K]> | null> {
	const part = await loadDocumentsPage<{ documents: RegisterPayload }>(
		organisationId,
		projectId,
		`register?fields=${field}`,
		{ documents: {} },
		{ packed: true }
	);
	return part.loadError ? null : (part.documents[field] ?? null);
}

/** Every revision of the register, or null when the read fails. */
export function loadAllRevisions(organisationId: string, projectId: string): Promise<RegisterRow[] | null> {
	return loadPart(organisationId, projectId, 'allDocuments');
}

/** The revisions under each number, newest first, or null when the read fails. */
export function loadRevisionHistory(organisationId: string, projectId: string): Promise<RevisionHistory | null> {
	return loadPart(organisationId, projectId, 'revisionHistory');
}
