export type SignInProvider = 'google' | 'microsoft';

/**
 * Starts a provider sign-in in a browser: the page simply navigates to the backend's provider
 * route. The desktop hands over to the system browser instead (`handleOAuthDesktop`).
 */
export function startProviderSignIn(provider: SignInProvider, returnTo: string, loginHint?: string): void {
	const query = new URLSearchParams({ returnTo });
	if (loginHint) query.set('loginHint', loginHint);
	window.location.assign(`/auth/${provider}?${query}`);
}
