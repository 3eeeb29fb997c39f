import { loadPageData, showMissingOrForbidden } from '$lib/foundation/page-data';
import type { OrganisationLayoutData } from '$lib/foundation/navigation/layout-data';
import type { LayoutLoad } from './$types';

export const load: LayoutLoad = async ({ params }) => {
	return loadPageData<OrganisationLayoutData>({
		path: `/api/organisation/${encodeURIComponent(params.organisationId)}/layout`,
		current: { organisation: null, projects: null },
		needs: ['organisation', 'projects'],
		onFailedStatus: showMissingOrForbidden
	});
};
