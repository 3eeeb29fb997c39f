import { detectPlatform } from './platform';

/** The configured backend origin on native hosts; "" in a browser, where requests stay on the page's origin. */
export function apiBaseUrl(): string {
	if (detectPlatform() === 'web') return '';
	const configured = typeof window === 'undefined' ? '' : (window.__OSTREL__?.config.backendUrl ?? '');
	return configured.endsWith('/') ? configured.slice(0, -1) : configured;
}

const ABSOLUTE = ['http://', 'https://', 'blob:', 'data:'];

export function resolveApiUrl(pathOrUrl: string): string {
	if (ABSOLUTE.some((prefix) => pathOrUrl.startsWith(prefix))) return pathOrUrl;
	return apiBaseUrl() + pathOrUrl;
}


/**
 * An address of one of our pages for people to open elsewhere: on the service's public address
 * (the backend's, in the shell), never on the app's internal origin.
 */
export function publicPageUrl(path: string): string {
	const base = apiBaseUrl() || (typeof window === 'undefined' ? '' : window.location.origin);
	return `${base}${path.startsWith('/') ? path : `/${path}`}`;
}
