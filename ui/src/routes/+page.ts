import { redirect } from '@sveltejs/kit';
import type { PageLoad } from './$types';

// The start address leads straight to the user's dashboard; there is no landing page.
export const load: PageLoad = () => {
	redirect(302, '/dashboard');
};
