import { defaultDeps } from './deps';
import type { TransferDeps } from './types';

export const PREVIEW_FAILED = 'Failed to load preview';

export type PreviewState =
	| { status: 'idle' }
	| { status: 'loading'; path: string }
	| { status: 'ready'; path: string; url: string }
	| { status: 'error'; path: string; error: string };

export interface ObjectUrls {
	create: (blob: Blob) => string;
	revoke: (url: string) => void;
}

const browserObjectUrls: ObjectUrls = {
	create: (blob) => URL.createObjectURL(blob),
	revoke: (url) => URL.revokeObjectURL(url)
};

/**
 * Keeps one embedded preview (an inline frame or an image) pointed at a backend file.
 *
 * On the desktop the session lives in the shell, so the web view cannot load backend URLs
 * itself: the bytes come through the API client and are shown through an object URL, which
 * is released as soon as another file is shown or the view closes. A fetch that ends after
 * the view has moved on is dropped. A failed fetch ends in the error state, never in an
 * endless spinner. Elsewhere the element simply points at the backend URL.
 */
export class PreviewLoader {
	#state: PreviewState = { status: 'idle' };
	#generation = 0;
	#objectUrl: string | null = null;
	#abort: AbortController | null = null;

	constructor(
		private readonly onChange: (state: PreviewState) => void,
		private readonly deps: TransferDeps = defaultDeps,
		private readonly objectUrls: ObjectUrls = browserObjectUrls
	) {}

	get state(): PreviewState {
		return this.#state;
	}

	/** Shows the file at a backend path (e.g. from `storedFilePath`), or nothing for null. */
	show(path: string | null): void {
		const generation = this.#moveOn();
		if (path === null) return this.#set({ status: 'idle' });
		if (this.deps.platform() !== 'desktop') {
			return this.#set({ status: 'ready', path, url: this.deps.resolveApiUrl(path) });
		}
		this.#set({ status: 'loading', path });
		const abort = new AbortController();
		this.#abort = abort;
		void this.#fetchBytes(path, abort.signal).then((result) => {
			if (generation !== this.#generation) return;
			this.#abort = null;
			if ('error' in result) return this.#set({ status: 'error', path, error: result.error });
			this.#objectUrl = this.objectUrls.create(result.blob);
			this.#set({ status: 'ready', path, url: this.#objectUrl });
		});
	}

	/** Releases everything; call when the view closes. */
	dispose(): void {
		this.#moveOn();
		this.#state = { status: 'idle' };
	}

	async #fetchBytes(path: string, signal: AbortSignal): Promise<{ blob: Blob } | { error: string }> {
		try {
			const response = await this.deps.apiFetch(path, { signal });
			if (!response.ok) return { error: PREVIEW_FAILED };
			return { blob: await response.blob() };
		} catch (error) {
			if (!signal.aborted) console.error('[File Preview]', error);
			return { error: PREVIEW_FAILED };
		}
	}

	/** Leaves the current file: drops its fetch and releases its object URL. */
	#moveOn(): number {
		this.#generation += 1;
		this.#abort?.abort();
		this.#abort = null;
		if (this.#objectUrl !== null) this.objectUrls.revoke(this.#objectUrl);
		this.#objectUrl = null;
		return this.#generation;
	}

	#set(state: PreviewState): void {
		this.#state = state;
		this.onChange(state);
	}
}

/**
 * A one-off preview URL: on the desktop an object URL of the fetched bytes, which the caller
 * must `release()`; elsewhere the backend URL itself.
 */
export async function previewObjectUrl(
	path: string,
	deps: TransferDeps = defaultDeps,
	objectUrls: ObjectUrls = browserObjectUrls
): Promise<{ url: string; release: () => void }> {
	if (deps.platform() !== 'desktop') return { url: deps.resolveApiUrl(path), release: () => {} };
	const response = await deps.apiFetch(path);
	if (!response.ok) throw new Error(`${PREVIEW_FAILED}: ${response.status}`);
	const url = objectUrls.create(await response.blob());
	return { url, release: () => objectUrls.revoke(url) };
}
