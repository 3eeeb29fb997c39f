import type { ApiRequestInit } from '../api/options';
import type { Platform } from '../api/platform';
import type { XhrSender } from './xhr';

/** What an upload returns: the backend's reply naming the new file record. */
export interface FileReference {
	/** The file record later backend calls refer to. */
	documentId: string;
	/** The storage key, read by mail attachment uploads. */
	key?: string;
	[field: string]: unknown;
}

/** Where an upload goes: the storage key and the tenant it is counted against. */
export interface UploadTarget {
	key: string;
	projectId: string;
	organisationId: string;
}

/** A file to send. A `File` fits; tests pass a stand-in that allocates nothing. */
export interface UploadSource extends Blob {
	readonly name: string;
}

export type ApiFetch = (url: string, options?: ApiRequestInit) => Promise<Response>;

/** The outside world an upload talks to, replaceable in tests. */
export interface TransferDeps {
	platform: () => Platform;
	apiFetch: ApiFetch;
	sendXhr: XhrSender;
	resolveApiUrl: (path: string) => string;
	now: () => number;
}

/** A failure with one of the transfer's own texts (see `TransferMessages`). */
export class TransferError extends Error {
	override name = 'TransferError';
}
