// Where a signed-out visitor is sent, and where they go back to after signing in.

// An invitation's page asks a signed-out visitor to sign in itself, saying why.
const SESSION_EXEMPT_PREFIXES = ['/auth', '/public', '/add-org', '/onboarding', '/invitations/'];

/** Paths that are shown without a session, so a 401 there sends nobody away. */
export function isSessionExempt(pathname: string): boolean {
	return SESSION_EXEMPT_PREFIXES.some((prefix) => pathname.startsWith(prefix));
}

/** "/auth?returnTo=" followed by the path and query, URL-encoded. */
export function signInAddress(pathname: string, search: string): string {
	return `/auth?returnTo=${encodeURIComponent(pathname + search)}`;
}

/**
 * The return address from the sign-in page's query. Only paths inside the app are followed:
 * anything naming another origin ("//host", "https://…", "/\\host") falls back to "/".
 */
export function readReturnTo(query: URLSearchParams): string {
	const value = query.get('returnTo');
	if (!value || !value.startsWith('/') || value.startsWith('//') || value.startsWith('/\\')) return '/';
	return value;
}
