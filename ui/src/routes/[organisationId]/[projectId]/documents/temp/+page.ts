import { loadDocumentsPage } from '../shared/page-load';
import type { DocumentStatus, RegisterRow, RevisionHistory } from '$lib/components/documents/types';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ params }) =>
	loadDocumentsPage<{ data: RegisterRow[]; revisionHistory: RevisionHistory; documentStatuses: DocumentStatus[] }>(
		params.organisationId,
		params.projectId,
		'temp',
		{ data: [], revisionHistory: {}, documentStatuses: [] }
	);
