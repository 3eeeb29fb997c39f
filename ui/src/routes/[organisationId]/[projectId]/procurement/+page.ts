import { error, redirect } from '@sveltejs/kit';
import { loadPageData } from '$lib/foundation/page-data';
import { isHost } from '$lib/foundation/rights';
import type { PageLoad } from './$types';

const HOST_ONLY = 'Only the host organisation can access procurement features';

export const load: PageLoad = async ({ params, parent }) => {
	if (!isHost(await parent())) error(403, HOST_ONLY);
	const organisationId = encodeURIComponent(params.organisationId);
	const projectId = encodeURIComponent(params.projectId);
	const data = await loadPageData<{ redirectTo?: string }>({
		path: `/api/project/${organisationId}/${projectId}/procurement`,
		current: {},
		onFailedStatus: (status) => {
			if (status === 403) error(403, HOST_ONLY);
		}
	});
	redirect(302, data.redirectTo ?? `/${params.organisationId}/${params.projectId}/procurement/register`);
};
