import type { ApiRequestInit } from './options';
import { SHELL_ONLY_OPTIONS } from './options';
import { detectPlatform } from './platform';
import { resolveApiUrl } from './url';

type ShellHttp = typeof import('./shell-http');

// The shell transport is loaded on first use; concurrent first calls share the one load.
let shellHttpLoad: Promise<ShellHttp> | null = null;

function loadShellHttp(): Promise<ShellHttp> {
	shellHttpLoad ??= import('./shell-http').catch((error: unknown) => {
		shellHttpLoad = null;
		throw error;
	});
	return shellHttpLoad;
}

/** JSON is the default body type of every write, unless the caller says otherwise or sends a form. */
export function requestHeaders(
	method: string,
	options: ApiRequestInit
): Record<string, string> | undefined {
	const needsJson =
		method !== 'GET' && !(options.body instanceof FormData) && !('Content-Type' in (options.headers ?? {}));
	return needsJson ? { 'Content-Type': 'application/json', ...options.headers } : options.headers;
}

/** The single request function of the UI. HTTP statuses are never turned into errors. */
export async function apiFetch(url: string, options: ApiRequestInit = {}): Promise<Response> {
	const method = (options.method ?? 'GET').toUpperCase();
	const init: ApiRequestInit = {
		credentials: 'include',
		...options,
		method,
		headers: requestHeaders(method, options)
	};
	const target = resolveApiUrl(url);
	if (detectPlatform() === 'desktop') {
		const shell = await loadShellHttp();
		return shell.shellFetch(target, init);
	}
	return fetch(target, withoutShellOptions(init));
}

function withoutShellOptions(init: ApiRequestInit): RequestInit {
	const rest: Record<string, unknown> = { ...init };
	for (const key of SHELL_ONLY_OPTIONS) delete rest[key];
	return rest as RequestInit;
}
