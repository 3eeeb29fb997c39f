import { loadDocumentsPage } from '../shared/page-load';
import type { DocumentStatus, RegisterRow, RevisionHistory } from '../shared/types';
import type { PageLoad } from './$types';

export interface RegisterPayload {
	data?: RegisterRow[];
	allDocuments?: RegisterRow[];
	revisionHistory?: RevisionHistory;
	documentStatuses?: DocumentStatus[];
}

export const load: PageLoad = ({ params }) =>
	loadDocumentsPage<{ documents: RegisterPayload }>(params.organisationId, params.projectId, 'register', { documents: {} });
