// The browser upload request. Unlike fetch, it reports how many bytes of the body have left,
// which is what the progress bar and speed of a web upload are made of.

export interface XhrRequest {
	method: 'POST' | 'PUT';
	url: string;
	body: Blob | FormData;
	/** Sends the page's cookies to the backend; off for presigned storage URLs. */
	withCredentials: boolean;
	signal?: AbortSignal;
	onUploadProgress?: (loaded: number, total: number) => void;
}

export type XhrOutcome =
	| { kind: 'response'; status: number; text: string; header: (name: string) => string | null }
	| { kind: 'network-error' }
	| { kind: 'aborted' };

export type XhrSender = (request: XhrRequest) => Promise<XhrOutcome>;

export const sendXhr: XhrSender = (request) =>
	new Promise((resolve) => {
		if (request.signal?.aborted) {
			resolve({ kind: 'aborted' });
			return;
		}
		const xhr = new XMLHttpRequest();
		const abort = () => xhr.abort();
		const settle = (outcome: XhrOutcome) => {
			request.signal?.removeEventListener('abort', abort);
			resolve(outcome);
		};
		xhr.open(request.method, request.url);
		xhr.withCredentials = request.withCredentials;
		xhr.upload.onprogress = (event) => {
			if (event.lengthComputable) request.onUploadProgress?.(event.loaded, event.total);
		};
		xhr.onload = () =>
			settle({
				kind: 'response',
				status: xhr.status,
				text: xhr.responseText,
				header: (name) => xhr.getResponseHeader(name)
			});
		xhr.onerror = () => settle({ kind: 'network-error' });
		xhr.ontimeout = () => settle({ kind: 'network-error' });
		xhr.onabort = () => settle({ kind: 'aborted' });
		request.signal?.addEventListener('abort', abort, { once: true });
		xhr.send(request.body);
	});
