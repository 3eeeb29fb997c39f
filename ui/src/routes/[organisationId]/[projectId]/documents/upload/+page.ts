import { loadDocumentsPage } from '../shared/page-load';
import type { PageLoad } from './$types';

export const load: PageLoad = ({ params }) =>
	loadDocumentsPage<{ hasDocumentSettings: boolean; hasOrgTemplates: boolean }>(params.organisationId, params.projectId, 'upload', {
		// An unreadable answer must not lock the screen behind the setup card.
		hasDocumentSettings: true,
		hasOrgTemplates: false
	});
