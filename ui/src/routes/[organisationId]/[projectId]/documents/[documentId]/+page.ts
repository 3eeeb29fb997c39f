import { loadDocumentsPage } from '../shared/page-load';
import type { DetailRevision, DocumentDetail, MailReference } from './detail-types';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ params }) =>
	loadDocumentsPage<{ document: DocumentDetail; revisions: DetailRevision[]; mailReferences: MailReference[] }>(
		params.organisationId,
		params.projectId,
		encodeURIComponent(params.documentId),
		{ document: {}, revisions: [], mailReferences: [] }
	);
