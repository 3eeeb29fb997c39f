import { apiFetch } from './fetch';

/** The common shape of a backend reply: `success` plus fields, `error` or `message` on failure. */
export interface Reply {
	success?: boolean;
	error?: string;
	message?: string;
	redirectTo?: string;
	form?: { errors?: Record<string, string[] | undefined> };
	[field: string]: unknown;
}

export interface JsonResult<T extends Reply = Reply> {
	ok: boolean;
	status: number;
	/** The parsed body, or an empty object when it was not JSON. */
	reply: T;
}

async function readReply<T extends Reply>(response: Response): Promise<T> {
	try {
		const parsed: unknown = await response.json();
		return (parsed && typeof parsed === 'object' ? parsed : {}) as T;
	} catch {
		return {} as T;
	}
}

/** Sends `body` as JSON (or a form as it is) and reads the JSON reply. Network errors throw. */
export async function sendJson<T extends Reply = Reply>(
	method: 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE',
	path: string,
	body?: Record<string, unknown> | FormData,
	init: { signal?: AbortSignal } = {}
): Promise<JsonResult<T>> {
	const payload = body === undefined ? undefined : body instanceof FormData ? body : JSON.stringify(body);
	const response = await apiFetch(path, { method, body: payload, signal: init.signal });
	return { ok: response.ok, status: response.status, reply: await readReply<T>(response) };
}

/** The reply's own failure text, else the caller's fallback. */
export function failureText(reply: Reply, fallback: string): string {
	return reply.error || reply.message || fallback;
}
