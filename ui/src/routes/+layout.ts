import { redirect } from '@sveltejs/kit';
import { building } from '$app/environment';
import { isDesktop } from '$lib/foundation/api';
import { loadPageData } from '$lib/foundation/page-data';
import { isSessionExempt, signInAddress } from '$lib/foundation/session/return-to';
import type { RootLayoutData } from '$lib/foundation/session/types';
import type { LayoutLoad } from './$types';
import { EARLY_SIGN_IN } from './auth/early-sign-in';

// A static single-page app: no server rendering, no prerendering. The one exception is the
// sign-in page, written out at build time (see its own settings).
export const ssr = false;
export const prerender = false;

const SIGNED_OUT: RootLayoutData = { id: null, user: null, header: null };

// Set when a session read answered 401 and sent the visitor to sign in. The sign-in page is read
// without a session anyway, so the load that follows shows it without asking the same again.
let sentToSignIn = false;

export const load: LayoutLoad = async ({ url, untrack }) => {
	// A page written out at build time is drawn signed out; the session is read once it runs.
	if (building) return { ...SIGNED_OUT };
	// Read once per page load; later client navigations keep the session already known.
	const { pathname, search } = untrack(() => ({ pathname: url.pathname, search: url.search }));
	const justSentToSignIn = sentToSignIn;
	sentToSignIn = false;
	if (justSentToSignIn && isSessionExempt(pathname)) return { ...SIGNED_OUT };
	// A desktop window reopens at its restored tab before anything is drawn; going there from the
	// title bar would show the start page first. The tab is looked up while the session is read.
	const restored = isDesktop()
		? import('$lib/foundation/titlebar/desktop-tabs').then((tabs) => tabs.restoredTabAddress(pathname + search))
		: Promise.resolve(null);
	const reading = loadPageData<RootLayoutData>({
		path: '/api/layout',
		current: { ...SIGNED_OUT },
		mainField: 'header',
		onFailedStatus: (status) => {
			if (status !== 401 || isSessionExempt(pathname)) return;
			sentToSignIn = true;
			redirect(302, signInAddress(pathname, search));
		}
	});
	// Until the tab is known, a refused read must not count as unhandled.
	reading.catch(() => undefined);
	const address = await restored.catch(() => null);
	if (address) {
		// The session is read again at the restored address.
		sentToSignIn = false;
		// A redirect while the written-out sign-in document takes over is a full load that keeps
		// the sign-in page in the history; replace it instead, so the window opens at the tab.
		if (window[EARLY_SIGN_IN] && !window[EARLY_SIGN_IN].ready) {
			window.location.replace(address);
			return new Promise<never>(() => undefined);
		}
		redirect(302, address);
	}
	return reading;
};
