// The one way layouts and pages load their data from the backend.
//
// This app is a static single-page app in every host, the browser included: there is no
// server-side rendering that could hand a page its data, so the browser form fetches page data
// from its own origin exactly like the desktop does through the shell. Only a page that already
// holds everything it needs skips the request.
import { error, isHttpError, isRedirect } from '@sveltejs/kit';
import { apiFetch } from './api';

type Data = Record<string, unknown>;

export interface PageDataRequest<T extends Data> {
	/** The backend read path, e.g. "/api/organisation/{id}/layout". */
	path: string;
	/** The data the page already has; returned whenever the read fails. */
	current: T;
	/** When all of these fields are present in `current`, nothing is fetched. */
	needs?: readonly (keyof T)[];
	/** A successful reply must also carry this field to be taken. */
	mainField?: keyof T & string;
	/**
	 * Sees every refused reply first (a non-2xx status, or a 2xx reply that is not a success or
	 * lacks the main field), with the reply's own `error` or `message` when it has one; may throw
	 * a redirect (the root layout's 401 rule) or an error page.
	 */
	onFailedStatus?: (status: number, replyText: string | null) => void;
	/** Ask for the reply packed (for reads of megabytes; see `readPackedJson`). */
	packed?: boolean;
}

// A browser hands a body to the page far more slowly than it inflates one, and it undoes
// Content-Encoding before the page sees a byte. For reads of megabytes the backend can send
// the JSON packed (gzip bytes, the JSON type named in X-Ostrel-Packed-Type) for the page to
// inflate itself: a tenth of the bytes cross into the page.
const PACKED_REQUEST = { 'X-Ostrel-Accept-Packed': 'gzip' };

function canUnpack(): boolean {
	return typeof DecompressionStream === 'function';
}

/** The reply's JSON, inflating it first when it came packed. */
export async function readPackedJson(response: Response): Promise<unknown> {
	const packedType = response.headers.get('X-Ostrel-Packed-Type') ?? '';
	if (!packedType.startsWith('application/json') || !response.body) return response.json();
	return JSON.parse(await readText(response.body.pipeThrough(new DecompressionStream('gzip'))));
}

// Read chunk by chunk rather than through `new Response(stream).text()`: the engine hands a
// page-made stream to a Response several times more slowly (megabytes of JSON: tens of ms).
async function readText(stream: ReadableStream<Uint8Array>): Promise<string> {
	const reader = stream.getReader();
	const decoder = new TextDecoder();
	let text = '';
	for (;;) {
		const { done, value } = await reader.read();
		if (done) return text + decoder.decode();
		text += decoder.decode(value, { stream: true });
	}
}

/** The `error` or `message` of a refused reply's body; null when it has neither. */
function refusalText(reply: Data | null | undefined): string | null {
	for (const field of ['error', 'message']) {
		const text = reply?.[field];
		if (typeof text === 'string' && text.trim() !== '') return text;
	}
	return null;
}

async function replyText(response: Response): Promise<string | null> {
	try {
		return refusalText((await response.json()) as Data | null);
	} catch {
		// A body that is no JSON says nothing the screen could show.
		return null;
	}
}

function hasAll<T extends Data>(data: T, fields: readonly (keyof T)[]): boolean {
	return fields.length > 0 && fields.every((field) => data[field] !== undefined && data[field] !== null);
}

/** The reply's fields in place of the page's; a field the reply lacks keeps the page's value. */
export function mergeReply<T extends Data>(current: T, reply: Data): T {
	const merged: Data = { ...current };
	for (const [key, value] of Object.entries(reply)) {
		if (key !== 'success' && value !== undefined) merged[key] = value;
	}
	return merged as T;
}

export async function loadPageData<T extends Data>(request: PageDataRequest<T>): Promise<T> {
	const { path, current, needs = [], mainField, onFailedStatus, packed = false } = request;
	if (hasAll(current, needs)) return current;
	try {
		const response = await apiFetch(path, {
			credentials: 'include',
			headers: { Accept: 'application/json', ...(packed && canUnpack() ? PACKED_REQUEST : {}) }
		});
		if (!response.ok) {
			if (onFailedStatus) onFailedStatus(response.status, await replyText(response));
			return current;
		}
		const reply = (await readPackedJson(response)) as Data;
		if (reply?.success !== true || (mainField && reply[mainField] === undefined)) {
			// A 2xx that carries no data is as much a refusal as a 4xx: the screen must say so
			// rather than draw an empty page as if there were nothing to show.
			if (onFailedStatus) onFailedStatus(response.status, refusalText(reply));
			return current;
		}
		return mergeReply(current, reply);
	} catch (caught) {
		// Redirects and error pages raised by the page's own rules are outcomes, not failures.
		if (isRedirect(caught) || isHttpError(caught)) throw caught;
		console.error(`[Page Data] ${path}`, caught);
		return current;
	}
}

/**
 * For the organisation and project layouts: an address naming an organisation or project that
 * does not exist, or that the user may not open, shows the error page instead of an empty frame.
 */
export function showMissingOrForbidden(status: number): void {
	if (status === 404) error(404, 'Not found');
	if (status === 403) error(403, 'Access denied');
}
