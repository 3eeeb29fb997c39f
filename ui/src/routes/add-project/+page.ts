import { redirect } from '@sveltejs/kit';
import { loadPageData } from '$lib/foundation/page-data';
import type { PageLoad } from './$types';

// Only a signed-in user creates organisations and projects; a project goes into the active
// organisation, which the backend names.
export const load: PageLoad = async ({ parent }) => {
	const { user } = await parent();
	if (!user) redirect(302, '/auth');
	const data = await loadPageData<{ organisationId: string | null }>({ path: '/api/add-project/data', current: { organisationId: null } });
	return { activeOrganisationId: data.organisationId ?? null };
};
