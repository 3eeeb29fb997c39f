import type { ViewerDocument, ViewerRegisterEntry } from '$lib/components/document-viewer/types';
import { loadDocumentsPage } from '../shared/page-load';
import type { PageLoad } from './$types';

// Only `ids` reads the backend again: switching tabs or the split view changes the address too.
export const load: PageLoad = ({ params, url }) => {
	const ids = url.searchParams.get('ids') ?? '';
	if (ids.trim() === '') return { documents: [] as ViewerDocument[], registers: [] as ViewerRegisterEntry[], loadError: null };
	return loadDocumentsPage<{ documents: ViewerDocument[]; registers: ViewerRegisterEntry[] }>(
		params.organisationId,
		params.projectId,
		`view?ids=${encodeURIComponent(ids)}`,
		{ documents: [], registers: [] }
	);
};
