import { PROGRESS_UNKNOWN } from './constants';

/**
 * The progress record of one upload, owned by the calling page (a `$state` object works:
 * the transfer writes into it in place). `uploadStatus` is the page's own business.
 */
export interface TransferProgress {
	/** Percent done, 0–100; −1 while running with an unknown amount. */
	progress: number;
	/** Bytes per second, last measured; absent until first measured. */
	speed?: number;
	/** Bytes sent at the last measurement. */
	lastLoaded?: number;
	/** Time of the last measurement, milliseconds since the epoch. */
	lastTime?: number;
	uploadStatus?: string;
	/** The failure text when the upload failed. */
	error?: string;
}

/** A fresh record for a page that has no richer row of its own. */
export function createTransferProgress(): TransferProgress {
	return { progress: 0 };
}

/** Starts a measured transfer: zero bytes at this moment. */
export function startMeasuring(record: TransferProgress, now: number): void {
	record.progress = 0;
	record.lastLoaded = 0;
	record.lastTime = now;
	delete record.speed;
}

/**
 * Applies a progress event of the browser upload request. Events at the same millisecond
 * as the last one are skipped, so the speed never divides by zero.
 */
export function applyMeasuredProgress(
	record: TransferProgress,
	loaded: number,
	total: number,
	now: number
): void {
	const seconds = (now - (record.lastTime ?? now)) / 1000;
	if (!(seconds > 0)) return;
	record.speed = (loaded - (record.lastLoaded ?? 0)) / seconds;
	record.progress = (loaded / total) * 100;
	record.lastLoaded = loaded;
	record.lastTime = now;
}

/** Progress of a multipart upload: follows the byte count, with no speed. */
export function applyByteCount(record: TransferProgress, sent: number, size: number, now: number): void {
	record.progress = size > 0 ? (sent / size) * 100 : 100;
	record.lastLoaded = sent;
	record.lastTime = now;
}

/** The desktop single request: the shell reports no progress, so the bar pulses until it ends. */
export function markUnknown(record: TransferProgress): void {
	record.progress = PROGRESS_UNKNOWN;
	delete record.speed;
}
