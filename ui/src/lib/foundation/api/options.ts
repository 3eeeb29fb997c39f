/** Options of `apiFetch`: the usual fetch options, headers as a plain object, plus the shell-only ones. */
export interface ApiRequestInit extends Omit<RequestInit, 'headers'> {
	headers?: Record<string, string>;
	/** Desktop only: the shell's redirect limit. */
	maxRedirections?: number;
	/** Desktop only: connection time-out in milliseconds. */
	connectTimeout?: number;
	/** Desktop only: a proxy URL. */
	proxy?: string;
	/** Desktop only: relaxed certificate checks. */
	danger?: { acceptInvalidCerts?: boolean; acceptInvalidHostnames?: boolean };
}

export const SHELL_ONLY_OPTIONS = ['maxRedirections', 'connectTimeout', 'proxy', 'danger'] as const;

export const CANCELLED = 'Request cancelled';

export function cancelledError(): Error {
	return new Error(CANCELLED);
}
