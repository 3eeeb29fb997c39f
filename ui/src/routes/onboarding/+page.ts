import { redirect } from '@sveltejs/kit';
import { loadPageData } from '$lib/foundation/page-data';
import type { User } from '$lib/foundation/session/types';
import type { PageLoad } from './$types';

interface OnboardingData extends Record<string, unknown> {
	user: User | null;
	organisationName: string | null;
	preferredPlan: string | null;
	redirectTo?: string;
}

export const load: PageLoad = async ({ parent }) => {
	const root = await parent();
	const data = await loadPageData<OnboardingData>({
		path: '/api/onboarding/layout',
		current: { user: root.user, organisationName: null, preferredPlan: null }
	});
	// Users who need no onboarding are sent on by the backend.
	if (data.redirectTo) redirect(302, data.redirectTo);
	return data;
};
