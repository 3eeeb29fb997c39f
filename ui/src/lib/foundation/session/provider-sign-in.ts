import { apiBaseUrl, isDesktop } from '../api';
import { bridge } from '../bridge';

export type SignInProvider = 'google' | 'microsoft';

/**
 * Starts a provider sign-in. On the desktop the provider's pages run in the system browser, which
 * hands the session back through the app's link scheme; in a browser the page simply navigates.
 */
export async function startProviderSignIn(provider: SignInProvider, returnTo: string, loginHint?: string): Promise<void> {
	const query = new URLSearchParams({ returnTo });
	if (loginHint) query.set('loginHint', loginHint);
	if (!isDesktop()) {
		window.location.assign(`/auth/${provider}?${query}`);
		return;
	}
	query.set('native', '1');
	query.set('platform', 'desktop');
	await bridge().invoke('opener.open', { url: `${apiBaseUrl()}/auth/${provider}?${query}` });
}
