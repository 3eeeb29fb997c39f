// The browser's side of a native sign-in: the page the system browser lands on after the
// provider hands the app its one-time token through the app's link scheme.

export const DESKTOP_SCHEME = 'ostrel';
export const MOBILE_SCHEME = 'ostrel-mobile';

// Slashes (or backslashes, which browsers read as slashes) in front of a script scheme.
const SCRIPT_SCHEME = /^[/\\]*(javascript|data|vbscript):/i;

/**
 * The return address the app opens afterwards: a path inside the app, else "/". It is handed to
 * the app and, in the fallback, loaded in this browser, so nothing may name another origin or
 * run as script.
 */
export function sanitiseReturnTo(value: string | null): string {
	if (!value || !value.startsWith('/') || value.startsWith('//') || value.startsWith('/\\')) return '/';
	if (SCRIPT_SCHEME.test(value)) return '/';
	return value;
}

/** "{scheme}://oauth-callback?token=…&returnTo=…"; the token goes in as the backend issued it. */
export function handOffUrl(token: string, returnTo: string, platform: string): string {
	const scheme = platform === 'desktop' ? DESKTOP_SCHEME : MOBILE_SCHEME;
	return `${scheme}://oauth-callback?token=${token}&returnTo=${encodeURIComponent(returnTo)}`;
}

export interface HandOff {
	url: string;
	returnTo: string;
}

export function readHandOff(query: URLSearchParams): HandOff {
	const returnTo = sanitiseReturnTo(query.get('returnTo'));
	const platform = query.get('platform') || 'mobile';
	return { returnTo, url: handOffUrl(query.get('token') ?? '', returnTo, platform) };
}
