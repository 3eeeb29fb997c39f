import { loadPageData, showMissingOrForbidden } from '$lib/foundation/page-data';
import type { LayoutLoad } from './$types';

export const load: LayoutLoad = async ({ params }) => {
	return loadPageData<{ tools?: unknown }>({
		path: `/api/organisation/${encodeURIComponent(params.organisationId)}/tools`,
		current: {},
		onFailedStatus: showMissingOrForbidden
	});
};
