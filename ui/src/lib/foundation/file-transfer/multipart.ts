import { PART_SIZE, TransferMessages } from './constants';
import { readJsonObject, textField } from './json';
import { applyByteCount, type TransferProgress } from './progress';
import {
	TransferError,
	type FileReference,
	type TransferDeps,
	type UploadSource,
	type UploadTarget
} from './types';

export interface PresignedPart {
	partNumber: number;
	presignedUrl: string;
}

export interface MultipartPlan {
	uploadId: string;
	parts: PresignedPart[];
}

export interface UploadedPart {
	partNumber: number;
	/** The `ETag` header exactly as storage sent it, quotes included. */
	etag: string;
}

export function partCountFor(size: number): number {
	return Math.ceil(size / PART_SIZE);
}

/** The byte range [start, end) of a part, counting parts from 1. */
export function partRange(partNumber: number, size: number): { start: number; end: number } {
	const start = (partNumber - 1) * PART_SIZE;
	return { start, end: Math.min(start + PART_SIZE, size) };
}

function throwIfCancelled(signal: AbortSignal | undefined): void {
	if (signal?.aborted) throw new TransferError(TransferMessages.cancelled);
}

/** Runs a backend call; a throw caused by cancellation reads as "Upload cancelled". */
async function backendCall(
	deps: TransferDeps,
	path: string,
	body: unknown,
	signal: AbortSignal | undefined,
	fallback: string
): Promise<Response> {
	try {
		return await deps.apiFetch(path, { method: 'POST', body: JSON.stringify(body), signal });
	} catch {
		throw new TransferError(signal?.aborted ? TransferMessages.cancelled : fallback);
	}
}

function isPresignedPart(value: unknown): value is PresignedPart {
	const part = value as Partial<PresignedPart> | null;
	return (
		typeof part === 'object' &&
		part !== null &&
		typeof part.partNumber === 'number' &&
		typeof part.presignedUrl === 'string'
	);
}

/** Asks the backend to start a multipart upload and hand out one URL per part. */
export async function requestPartUrls(
	file: UploadSource,
	target: UploadTarget,
	contentType: string,
	signal: AbortSignal | undefined,
	deps: TransferDeps
): Promise<MultipartPlan> {
	const fallback = TransferMessages.partUrlsRefused;
	const response = await backendCall(
		deps,
		'/api/files/presigned-multipart-url',
		{
			key: target.key,
			contentType,
			fileSize: file.size,
			partCount: partCountFor(file.size),
			projectId: target.projectId,
			organisationId: target.organisationId
		},
		signal,
		fallback
	);
	const reply = await readJsonObject(response);
	if (!response.ok) throw new TransferError(textField(reply, 'error') ?? fallback);
	const uploadId = textField(reply, 'uploadId');
	const parts = reply?.parts;
	if (!uploadId || !Array.isArray(parts) || parts.length === 0 || !parts.every(isPresignedPart)) {
		throw new TransferError(fallback);
	}
	return { uploadId, parts };
}

/**
 * PUTs the parts straight to storage, strictly one after another, without the session or
 * any header of ours. Progress follows the bytes; there is no retry, so the first failure
 * fails the whole file.
 */
export async function sendParts(
	file: UploadSource,
	parts: readonly PresignedPart[],
	signal: AbortSignal | undefined,
	record: TransferProgress,
	deps: TransferDeps
): Promise<UploadedPart[]> {
	const uploaded: UploadedPart[] = [];
	let finished = 0;
	applyByteCount(record, 0, file.size, deps.now());
	for (const part of parts) {
		throwIfCancelled(signal);
		const { start, end } = partRange(part.partNumber, file.size);
		const outcome = await deps.sendXhr({
			method: 'PUT',
			url: deps.resolveApiUrl(part.presignedUrl),
			body: file.slice(start, end),
			withCredentials: false,
			signal,
			onUploadProgress: (loaded) => applyByteCount(record, finished + loaded, file.size, deps.now())
		});
		if (outcome.kind === 'aborted') throw new TransferError(TransferMessages.cancelled);
		if (outcome.kind === 'network-error') {
			throw new TransferError(TransferMessages.partNetwork(part.partNumber));
		}
		if (outcome.status !== 200 && outcome.status !== 204) {
			throw new TransferError(TransferMessages.partFailed(part.partNumber, outcome.status));
		}
		const etag = outcome.header('ETag');
		if (!etag) throw new TransferError(TransferMessages.noEtag);
		uploaded.push({ partNumber: part.partNumber, etag });
		finished += end - start;
		applyByteCount(record, finished, file.size, deps.now());
	}
	return uploaded;
}

/** Tells the backend that every part is stored; it answers with the file reference. */
export async function completeMultipart(
	file: UploadSource,
	target: UploadTarget,
	contentType: string,
	plan: { uploadId: string; parts: readonly UploadedPart[] },
	signal: AbortSignal | undefined,
	deps: TransferDeps
): Promise<FileReference> {
	// A cancel that lands after the last part still means the user does not want the file.
	throwIfCancelled(signal);
	const fallback = TransferMessages.completionRefused;
	const response = await backendCall(
		deps,
		'/api/files/complete-multipart-upload',
		{
			uploadId: plan.uploadId,
			key: target.key,
			parts: plan.parts,
			projectId: target.projectId,
			organisationId: target.organisationId,
			fileName: file.name,
			contentType,
			contentLength: file.size
		},
		signal,
		fallback
	);
	const reply = await readJsonObject(response);
	if (!response.ok || reply === null) throw new TransferError(fallback);
	return reply as FileReference;
}

export async function uploadMultipart(
	file: UploadSource,
	target: UploadTarget,
	contentType: string,
	signal: AbortSignal | undefined,
	record: TransferProgress,
	deps: TransferDeps
): Promise<FileReference> {
	const plan = await requestPartUrls(file, target, contentType, signal, deps);
	const parts = await sendParts(file, plan.parts, signal, record, deps);
	return completeMultipart(file, target, contentType, { uploadId: plan.uploadId, parts }, signal, deps);
}
