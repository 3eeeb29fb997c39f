import { loadScreenData } from '$lib/foundation/screen-data';
import type { ComposePageData } from './compose-types';
import type { PageLoad } from './$types';

// The page's query (reply, forward, documents, type, edit) goes on unchanged: the backend fills
// the form from it.
export const load: PageLoad = ({ params, url }) =>
	loadScreenData<ComposePageData>(
		`/api/project/${encodeURIComponent(params.organisationId)}/${encodeURIComponent(params.projectId)}/mail/create${url.search}`,
		{}
	);
