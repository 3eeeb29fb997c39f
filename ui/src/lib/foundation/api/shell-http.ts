// The desktop transport of `apiFetch`: every request leaves through the shell's HTTP facility,
// which keeps the backend's session cookie. Loaded lazily by fetch.ts.
import { bridge } from '../bridge';
import type { ApiRequestInit } from './options';
import { encodeFormData } from './form-body';
import { cancelledError, SHELL_ONLY_OPTIONS } from './options';

type HeaderPair = [string, string];

interface SentReply {
	status: number;
	statusText: string;
	url: string;
	headers: HeaderPair[];
	/** The body id. */
	rid: number;
}

const NO_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);
const BODY_ENDED = 1;

export async function shellFetch(url: string, options: ApiRequestInit): Promise<Response> {
	const signal = options.signal ?? undefined;
	if (signal?.aborted) throw cancelledError();

	const { shellOptions, fetchOptions } = splitOptions(options);
	const form = options.body instanceof FormData ? await encodeFormData(options.body) : null;
	const request = new Request(url, form ? { ...fetchOptions, body: form.bytes } : fetchOptions);
	const body = new Uint8Array(await request.arrayBuffer());
	const builtHeaders = new Headers(request.headers);
	if (form) builtHeaders.set('Content-Type', form.contentType);
	const headers = mergeHeaders(options.headers ?? {}, builtHeaders);

	const requestId = await bridge().invoke<number | { rid: number }>(
		'http.fetch',
		{ method: request.method, url: request.url, headers, ...shellOptions },
		body.byteLength > 0 ? body : undefined
	);
	const rid = typeof requestId === 'number' ? requestId : requestId.rid;
	if (signal?.aborted) {
		await cancelQuietly('http.fetch_cancel', rid);
		throw cancelledError();
	}
	const cancelRequest = () => void cancelQuietly('http.fetch_cancel', rid);
	signal?.addEventListener('abort', cancelRequest, { once: true });

	let reply: SentReply;
	try {
		reply = await bridge().invoke<SentReply>('http.fetch_send', { rid });
	} finally {
		signal?.removeEventListener('abort', cancelRequest);
	}
	if (signal?.aborted) throw cancelledError();
	return buildResponse(reply, signal);
}

function splitOptions(options: ApiRequestInit) {
	const fetchOptions: Record<string, unknown> = { ...options };
	const shellOptions: Record<string, unknown> = {};
	for (const key of SHELL_ONLY_OPTIONS) {
		if (options[key] !== undefined) shellOptions[key] = options[key];
		delete fetchOptions[key];
	}
	// The abort is handled here, against the shell's ids; the built request only carries the body.
	delete fetchOptions.signal;
	return { shellOptions, fetchOptions: fetchOptions as RequestInit };
}

/** The caller's headers first, then whatever the built request added (a form's boundary type). */
export function mergeHeaders(callerHeaders: Record<string, string>, built: Headers): HeaderPair[] {
	const pairs: HeaderPair[] = Object.entries(callerHeaders).map(([name, value]) => [name, String(value)]);
	const taken = new Set(pairs.map(([name]) => name.toLowerCase()));
	built.forEach((value, name) => {
		if (!taken.has(name.toLowerCase())) pairs.push([name, value]);
	});
	return pairs;
}

function cancelQuietly(command: 'http.fetch_cancel' | 'http.fetch_cancel_body', rid: number): Promise<void> {
	return bridge()
		.invoke(command, { rid })
		.then(
			() => undefined,
			() => undefined
		);
}

function buildResponse(reply: SentReply, signal: AbortSignal | undefined): Response {
	const hasBody = !NO_BODY_STATUSES.has(reply.status);
	const body = hasBody ? bodyStream(reply.rid, signal) : null;
	// The Response constructor only takes statuses 200..599; informational ones are set afterwards.
	const constructible = reply.status >= 200 && reply.status <= 599;
	const response = new Response(body, {
		status: constructible ? reply.status : 200,
		statusText: reply.statusText,
		headers: reply.headers
	});
	Object.defineProperty(response, 'url', { value: reply.url });
	if (!constructible) {
		Object.defineProperty(response, 'status', { value: reply.status });
		Object.defineProperty(response, 'ok', { value: false });
	}
	return response;
}

function toBytes(chunk: unknown): Uint8Array {
	if (chunk instanceof Uint8Array) return chunk;
	if (chunk instanceof ArrayBuffer) return new Uint8Array(chunk);
	if (Array.isArray(chunk)) return Uint8Array.from(chunk as number[]);
	throw new Error('Unexpected body chunk from the shell');
}

function bodyStream(bodyId: number, signal: AbortSignal | undefined): ReadableStream<Uint8Array> {
	let finished = false;
	const cancelBody = () => {
		if (finished) return;
		finished = true;
		void cancelQuietly('http.fetch_cancel_body', bodyId);
	};
	return new ReadableStream<Uint8Array>({
		start(controller) {
			signal?.addEventListener(
				'abort',
				() => {
					if (finished) return;
					cancelBody();
					controller.error(cancelledError());
				},
				{ once: true }
			);
		},
		async pull(controller) {
			let chunk: Uint8Array;
			try {
				chunk = toBytes(await bridge().invoke('http.fetch_read_body', { rid: bodyId }));
			} catch (error) {
				if (finished) return;
				cancelBody();
				controller.error(error);
				return;
			}
			if (finished) return;
			if (chunk.byteLength === 0 || chunk[chunk.byteLength - 1] === BODY_ENDED) {
				finished = true;
				controller.close();
			} else {
				// A view without the flag byte: the chunk is the page's own, so it needs no copy.
				controller.enqueue(chunk.subarray(0, -1));
			}
		},
		cancel: cancelBody
	});
}
