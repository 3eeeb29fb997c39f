/** Files of this size or larger travel in parts straight to object storage, on every platform. */
export const MULTIPART_THRESHOLD = 524_288_000;

/** Every part but the last has exactly this size. */
export const PART_SIZE = 104_857_600;

/** Progress value meaning "running, amount unknown": drawn as a pulsing full-width bar. */
export const PROGRESS_UNKNOWN = -1;

/** The failure texts of a transfer, shown under the file row by the calling page. */
export const TransferMessages = {
	cancelled: 'Upload cancelled',
	partUrlsRefused: 'Failed to get multipart upload URLs',
	noEtag: 'No ETag returned from part upload',
	partFailed: (partNumber: number, status: number) => `Part ${partNumber} upload failed: ${status}`,
	partNetwork: (partNumber: number) => `Part ${partNumber} network error`,
	completionRefused: 'Failed to complete multipart upload',
	storageLimit: 'Storage limit exceeded',
	uploadFailed: (status: number) => `Upload failed: ${status}`,
	notJson: 'Failed to parse response',
	network: 'Network error during upload',
	deleteFailed: (status: number) => `Delete failed: ${status}`
} as const;
