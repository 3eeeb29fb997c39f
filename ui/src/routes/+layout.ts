import { redirect } from '@sveltejs/kit';
import { isDesktop } from '$lib/foundation/api';
import { loadPageData } from '$lib/foundation/page-data';
import { isSessionExempt, signInAddress } from '$lib/foundation/session/return-to';
import type { RootLayoutData } from '$lib/foundation/session/types';
import type { LayoutLoad } from './$types';

// A static single-page app: no server rendering, no prerendering.
export const ssr = false;
export const prerender = false;

export const load: LayoutLoad = async ({ url, untrack }) => {
	// Read once per page load; later client navigations keep the session already known.
	const { pathname, search } = untrack(() => ({ pathname: url.pathname, search: url.search }));
	// A desktop window reopens at its restored tab before anything is drawn; going there from
	// the title bar would show the start page first.
	if (isDesktop()) {
		const { restoredTabAddress } = await import('$lib/foundation/titlebar/desktop-tabs');
		const restored = restoredTabAddress(pathname + search);
		if (restored) redirect(302, restored);
	}
	const data = await loadPageData<RootLayoutData>({
		path: '/api/layout',
		current: { id: null, user: null, header: null },
		mainField: 'header',
		onFailedStatus: (status) => {
			if (status === 401 && !isSessionExempt(pathname)) redirect(302, signInAddress(pathname, search));
		}
	});
	return data;
};
