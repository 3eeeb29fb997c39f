import { MULTIPART_THRESHOLD, PROGRESS_UNKNOWN } from './constants';
import { contentTypeOf } from './content-type';
import { defaultDeps } from './deps';
import { uploadMultipart } from './multipart';
import { createTransferProgress, type TransferProgress } from './progress';
import { uploadThroughApiClient, uploadWithProgress, type AcceptedStatus } from './single';
import type { FileReference, TransferDeps, UploadSource, UploadTarget } from './types';

export interface UploadOptions {
	/** Aborting it stops the upload with "Upload cancelled". Give each upload its own. */
	signal?: AbortSignal;
	/** The record the upload reports into (progress, speed, error); written in place. */
	progress?: TransferProgress;
	/** Whether any 2xx reply to the single request counts as stored; default only 200. */
	accept?: AcceptedStatus;
}

export function usesMultipart(size: number): boolean {
	return size >= MULTIPART_THRESHOLD;
}

/**
 * Uploads a file under `target.key` and returns the backend's file reference. Large files go
 * in parts straight to storage on every platform; smaller ones in one request, through the
 * API client on native hosts and through a browser upload request on the web. On failure
 * the record's `error` holds the text and the returned promise rejects with the same text.
 */
export async function uploadFile(
	file: UploadSource,
	target: UploadTarget,
	options: UploadOptions = {},
	deps: TransferDeps = defaultDeps
): Promise<FileReference> {
	const record = options.progress ?? createTransferProgress();
	delete record.error;
	const contentType = contentTypeOf(file);
	try {
		const reference = await send(file, target, contentType, options, record, deps);
		record.progress = 100;
		return reference;
	} catch (error) {
		record.error = error instanceof Error ? error.message : String(error);
		// A failed transfer is no longer running: the pulsing bar must not outlive it.
		if (record.progress === PROGRESS_UNKNOWN) record.progress = 0;
		throw error;
	}
}

function send(
	file: UploadSource,
	target: UploadTarget,
	contentType: string,
	options: UploadOptions,
	record: TransferProgress,
	deps: TransferDeps
): Promise<FileReference> {
	if (usesMultipart(file.size)) {
		return uploadMultipart(file, target, contentType, options.signal, record, deps);
	}
	const request = { file, target, contentType, signal: options.signal, record, accept: options.accept ?? 'ok' };
	return deps.platform() === 'web' ? uploadWithProgress(request, deps) : uploadThroughApiClient(request, deps);
}
