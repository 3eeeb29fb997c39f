import { loadPageData, showMissingOrForbidden } from '$lib/foundation/page-data';
import type { ProjectLayoutData } from '$lib/foundation/navigation/layout-data';
import type { LayoutLoad } from './$types';

export const load: LayoutLoad = async ({ params }) => {
	const organisationId = encodeURIComponent(params.organisationId);
	const projectId = encodeURIComponent(params.projectId);
	return loadPageData<ProjectLayoutData>({
		path: `/api/project/${organisationId}/${projectId}/layout`,
		current: { project: null },
		needs: ['project', 'projectPermissions'],
		onFailedStatus: showMissingOrForbidden
	});
};
