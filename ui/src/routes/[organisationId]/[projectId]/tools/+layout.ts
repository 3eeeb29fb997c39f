import { loadPageData, showMissingOrForbidden } from '$lib/foundation/page-data';
import type { LayoutLoad } from './$types';

export const load: LayoutLoad = async ({ params }) => {
	const organisationId = encodeURIComponent(params.organisationId);
	const projectId = encodeURIComponent(params.projectId);
	return loadPageData<{ tools?: unknown }>({
		path: `/api/project/${organisationId}/${projectId}/tools`,
		current: {},
		onFailedStatus: showMissingOrForbidden
	});
};
