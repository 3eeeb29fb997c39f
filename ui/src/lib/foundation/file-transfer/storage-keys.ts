// Every storage key of the system is built here, so that no screen composes one by hand.
// Each builder takes a fresh upload identifier (see `createUploadId`) and the file's name as given.
import { fileExtension, sanitiseFileName } from './file-name';

function leaf(uploadId: string, fileName: string): string {
	return `${uploadId}-${sanitiseFileName(fileName)}`;
}

export const storageKeys = {
	/** Document uploads and bulk supersede. */
	document: (uploadId: string, fileName: string) => `documents/${leaf(uploadId, fileName)}`,
	contractAttachment: (contractId: string, uploadId: string, fileName: string) =>
		`contracts/${contractId}/${leaf(uploadId, fileName)}`,
	variationAttachment: (variationId: string, uploadId: string, fileName: string) =>
		`contracts/${variationId}/${leaf(uploadId, fileName)}`,
	claimAttachment: (claimId: string, uploadId: string, fileName: string) =>
		`contracts/${claimId}/${leaf(uploadId, fileName)}`,
	claimLineNote: (contractId: string, claimId: string, uploadId: string, fileName: string) =>
		`contracts/${contractId}/progress-claims/${claimId}/notes/${leaf(uploadId, fileName)}`,
	claimJustification: (contractId: string, claimId: string, uploadId: string, fileName: string) =>
		`contracts/${contractId}/progress-claims/${claimId}/justifications/${leaf(uploadId, fileName)}`,
	claimCompliance: (claimId: string, uploadId: string, fileName: string) =>
		`contracts/${claimId}/compliance/${leaf(uploadId, fileName)}`,
	claimComment: (claimId: string, uploadId: string, fileName: string) =>
		`contracts/${claimId}/comments/${leaf(uploadId, fileName)}`,
	/** Mail attachments keep only the extension of the name. */
	mailAttachment: (uploadId: string, fileName: string) =>
		`mail-attachments/${uploadId}.${fileExtension(fileName)}`
} as const;

const MAIL_ATTACHMENT_PREFIX = 'mail-attachments/';

export type StoredFileUse = 'preview' | 'download';

/**
 * The backend path that reads a stored object back. Mail attachments have their own read
 * path; every other key travels URL-encoded as one path segment.
 */
export function storedFilePath(key: string, use?: StoredFileUse): string {
	const query = use ? `?${use}=true` : '';
	if (key.startsWith(MAIL_ATTACHMENT_PREFIX)) {
		const rest = key.slice(MAIL_ATTACHMENT_PREFIX.length);
		return `/api/files/mail-attachments/${rest.split('/').map(encodeURIComponent).join('/')}${query}`;
	}
	return `/api/files/storage/${encodeURIComponent(key)}${query}`;
}
