/**
 * File transfer: the one way screens move file bytes.
 *
 * Uploading
 * - `uploadFile(file, {key, projectId, organisationId}, {signal, progress})` → `FileReference`
 *   (`documentId`, and `key` for mail attachments). Files of 500 MiB and more go in 100 MiB
 *   parts straight to storage; smaller ones in one request. The `progress` record (a `$state`
 *   object is fine) receives `progress` (−1 = pulsing bar), `speed`, and `error` on failure;
 *   the promise rejects with the same text. Give every upload its own `AbortController`.
 * - Keys: `storageKeys.document(createUploadId(), file.name)` and the other builders; never
 *   compose a key by hand.
 * - `deleteStoredFile(key)` removes an object again (cancelled or discarded uploads).
 *
 * Reading back
 * - `storedFilePath(key, 'preview' | 'download')` is the backend path of a stored object.
 * - `PreviewLoader` (or the `FilePreview` component) embeds it; `previewObjectUrl` for one-offs.
 * - `downloadFile(path, name)` saves a backend file; `saveDocument`, `saveDocumentsZip` and
 *   `saveCombinedPdf` save files the backend produces, named by its `Content-Disposition`.
 *
 * Display: `formatFileSize`, `formatSpeed`.
 */
export { MULTIPART_THRESHOLD, PART_SIZE, PROGRESS_UNKNOWN, TransferMessages } from './constants';
export { contentTypeOf } from './content-type';
export { deleteStoredFile } from './delete';
export { formatFileSize, formatSpeed } from './display';
export { fileExtension, sanitiseFileName } from './file-name';
export { createTransferProgress, type TransferProgress } from './progress';
export { PreviewLoader, previewObjectUrl, PREVIEW_FAILED, type PreviewState } from './preview';
export {
	DEFAULT_COMBINED_PDF_NAME,
	DEFAULT_DOCUMENT_NAME,
	DEFAULT_ZIP_NAME,
	documentFileName,
	quotedFileName,
	saveBlob,
	saveCombinedPdf,
	saveDocument,
	saveDocumentsZip,
	saveResponse
} from './save';
export { storageKeys, storedFilePath, type StoredFileUse } from './storage-keys';
export { TransferError, type FileReference, type UploadSource, type UploadTarget } from './types';
export { uploadFile, usesMultipart, type UploadOptions } from './upload';
export { createUploadId } from './upload-id';
export { downloadFile } from '../api';
