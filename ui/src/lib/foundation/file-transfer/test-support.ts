// Stand-ins for the outside world of a transfer, shared by the unit tests.
import type { ApiRequestInit } from '../api/options';
import type { Platform } from '../api/platform';
import type { TransferDeps } from './types';
import type { XhrOutcome, XhrRequest } from './xhr';

/** A file of any size that allocates nothing; records the byte ranges sliced from it. */
export class FakeFile extends Blob {
	readonly slices: Array<[number, number]> = [];
	readonly #size: number;
	constructor(
		readonly name: string,
		size: number,
		readonly fileType = ''
	) {
		super([]);
		this.#size = size;
	}
	override get size(): number {
		return this.#size;
	}
	override get type(): string {
		return this.fileType;
	}
	override slice(start = 0, end = this.#size): Blob {
		this.slices.push([start, end]);
		return new Blob([]);
	}
}

export interface ApiCall {
	url: string;
	options: ApiRequestInit;
	json: Record<string, unknown> | null;
}

export type ApiHandler = (call: ApiCall) => Response | Promise<Response>;
export type XhrHandler = (request: XhrRequest) => XhrOutcome | Promise<XhrOutcome>;

export function jsonResponse(body: unknown, status = 200): Response {
	return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

export function storageReply(status: number, etag?: string): XhrOutcome {
	return {
		kind: 'response',
		status,
		text: '',
		header: (name) => (name.toLowerCase() === 'etag' ? (etag ?? null) : null)
	};
}

export function presignedReply(partCount: number): Response {
	const parts = Array.from({ length: partCount }, (_, i) => ({
		partNumber: i + 1,
		presignedUrl: `http://storage.test/part/${i + 1}`
	}));
	return jsonResponse({ uploadId: 'mp-1', parts });
}

/** Records every call; replies through the handlers given. */
export function fakeDeps(platform: Platform, api: ApiHandler, xhr: XhrHandler) {
	const apiCalls: ApiCall[] = [];
	const xhrCalls: XhrRequest[] = [];
	let clock = 1_000;
	const deps: TransferDeps = {
		platform: () => platform,
		apiFetch: async (url, options = {}) => {
			const json = typeof options.body === 'string' ? (JSON.parse(options.body) as Record<string, unknown>) : null;
			const call = { url, options, json };
			apiCalls.push(call);
			return api(call);
		},
		sendXhr: async (request) => {
			xhrCalls.push(request);
			return xhr(request);
		},
		resolveApiUrl: (path) => (path.startsWith('http') ? path : `http://backend.test${path}`),
		now: () => (clock += 500)
	};
	return { deps, apiCalls, xhrCalls };
}
