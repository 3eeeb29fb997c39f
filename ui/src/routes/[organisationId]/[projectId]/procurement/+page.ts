import { error, redirect } from '@sveltejs/kit';
import { isHost } from '$lib/foundation/rights';
import type { PageLoad } from './$types';

export const load: PageLoad = async ({ params, parent }) => {
	if (!isHost(await parent())) error(403, 'Only the host organisation can access procurement features');
	redirect(302, `/${params.organisationId}/${params.projectId}/procurement/register`);
};
