const SPEED_UNITS = ['B/s', 'KB/s', 'MB/s', 'GB/s'] as const;
const MEGABYTE = 1_048_576;

/** A transfer speed in bytes per second, e.g. "1.5 MB/s". */
export function formatSpeed(bytesPerSecond: number): string {
	if (bytesPerSecond === 0) return '0 B/s';
	const index = Math.floor(Math.log10(bytesPerSecond) / Math.log10(1024));
	const unit = Math.min(Math.max(index, 0), SPEED_UNITS.length - 1);
	return `${(bytesPerSecond / 1024 ** unit).toFixed(1)} ${SPEED_UNITS[unit]}`;
}

/** A file size as upload lists show it: "12.34MB" from one megabyte up, else "12KB". */
export function formatFileSize(bytes: number): string {
	if (bytes >= MEGABYTE) return `${(bytes / MEGABYTE).toFixed(2)}MB`;
	return `${Math.round(bytes / 1024)}KB`;
}
