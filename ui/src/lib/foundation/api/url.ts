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

