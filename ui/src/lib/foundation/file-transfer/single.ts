import { TransferMessages } from './constants';
import { parseJsonObject, textField } from './json';
import { applyMeasuredProgress, markUnknown, startMeasuring, type TransferProgress } from './progress';
import {
	TransferError,
	type FileReference,
	type TransferDeps,
	type UploadSource,
	type UploadTarget
} from './types';

/** Which replies count as stored. Some attachment forms accept any 2xx. */
export type AcceptedStatus = 'ok' | 'any-2xx';

export function singleUploadPath(target: UploadTarget, contentType: string): string {
	const query = [
		`key=${encodeURIComponent(target.key)}`,
		`contentType=${encodeURIComponent(contentType)}`,
		`projectId=${encodeURIComponent(target.projectId)}`,
		`organisationId=${encodeURIComponent(target.organisationId)}`
	].join('&');
	return `/api/files/storage?${query}`;
}

function uploadForm(file: UploadSource): FormData {
	const form = new FormData();
	form.append('file', file, file.name);
	return form;
}

function isAccepted(status: number, accept: AcceptedStatus): boolean {
	return accept === 'ok' ? status === 200 : status >= 200 && status < 300;
}

/** Turns the reply of the single upload request into a file reference or its failure text. */
export function interpretSingleReply(
	status: number,
	body: string,
	accept: AcceptedStatus = 'ok'
): FileReference {
	if (status === 403) {
		throw new TransferError(textField(parseJsonObject(body), 'error') ?? TransferMessages.storageLimit);
	}
	if (!isAccepted(status, accept)) throw new TransferError(TransferMessages.uploadFailed(status));
	const reply = parseJsonObject(body);
	if (reply === null) throw new TransferError(TransferMessages.notJson);
	return reply as FileReference;
}

export interface SingleUploadRequest {
	file: UploadSource;
	target: UploadTarget;
	contentType: string;
	signal?: AbortSignal;
	record: TransferProgress;
	accept: AcceptedStatus;
}

/**
 * Desktop and mobile: one request through the API client, so the session in the shell's
 * HTTP facility goes with it. That facility reports no progress, so the bar pulses.
 */
export async function uploadThroughApiClient(
	request: SingleUploadRequest,
	deps: TransferDeps
): Promise<FileReference> {
	markUnknown(request.record);
	let response: Response;
	let body: string;
	try {
		response = await deps.apiFetch(singleUploadPath(request.target, request.contentType), {
			method: 'POST',
			body: uploadForm(request.file),
			signal: request.signal
		});
		body = await response.text();
	} catch {
		throw new TransferError(
			request.signal?.aborted ? TransferMessages.cancelled : TransferMessages.network
		);
	}
	return interpretSingleReply(response.status, body, request.accept);
}

/** Web: a browser upload request, which reports the bytes sent and so gives progress and speed. */
export async function uploadWithProgress(
	request: SingleUploadRequest,
	deps: TransferDeps
): Promise<FileReference> {
	const { record } = request;
	startMeasuring(record, deps.now());
	const outcome = await deps.sendXhr({
		method: 'POST',
		url: deps.resolveApiUrl(singleUploadPath(request.target, request.contentType)),
		body: uploadForm(request.file),
		withCredentials: true,
		signal: request.signal,
		onUploadProgress: (loaded, total) => applyMeasuredProgress(record, loaded, total, deps.now())
	});
	if (outcome.kind === 'aborted') throw new TransferError(TransferMessages.cancelled);
	if (outcome.kind === 'network-error') throw new TransferError(TransferMessages.network);
	return interpretSingleReply(outcome.status, outcome.text, request.accept);
}
