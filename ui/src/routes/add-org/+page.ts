import { redirect } from '@sveltejs/kit';
import type { PageLoad } from './$types';

// Only a signed-in user creates organisations and projects.
export const load: PageLoad = async ({ parent }) => {
	const { user } = await parent();
	if (!user) redirect(302, '/auth');
};
