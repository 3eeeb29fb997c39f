import { saveBlob } from '../save-blob';
import { defaultDeps } from './deps';
import { readJsonObject, textField } from './json';
import { TransferError, type TransferDeps } from './types';

export { saveBlob };

export const DEFAULT_ZIP_NAME = 'documents.zip';
export const DEFAULT_COMBINED_PDF_NAME = 'combined-documents.pdf';
export const DEFAULT_DOCUMENT_NAME = 'document';

/** The name between the quotes of `filename="…"`, or the fallback when there is none. */
export function quotedFileName(disposition: string | null, fallback: string): string {
	const match = /filename="([^"]*)"/.exec(disposition ?? '');
	return match && match[1] !== '' ? match[1] : fallback;
}

/**
 * A single document's name: what follows the first `filename=` (up to a second), unquoted,
 * without the parameter separator that precedes a second one.
 */
export function documentFileName(disposition: string | null): string {
	const marker = 'filename=';
	const at = disposition?.indexOf(marker) ?? -1;
	if (disposition === null || at < 0) return DEFAULT_DOCUMENT_NAME;
	const name = disposition.slice(at + marker.length).split(marker)[0].replaceAll('"', '').replace(/[\s;]+$/, '').trim();
	return name === '' ? DEFAULT_DOCUMENT_NAME : name;
}

/**
 * Saves a reply of the backend to disk. A refused reply fails with its JSON `message`, else
 * with `failureText` (by default "Download failed: {status}").
 */
export async function saveResponse(
	response: Response,
	fileName: string,
	failureText?: string
): Promise<void> {
	if (!response.ok) {
		const message = textField(await readJsonObject(response), 'message');
		throw new TransferError(message ?? failureText ?? `Download failed: ${response.status}`);
	}
	saveBlob(await response.blob(), fileName);
}

function postDocumentIds(path: string, documentIds: readonly string[], deps: TransferDeps): Promise<Response> {
	return deps.apiFetch(path, { method: 'POST', body: JSON.stringify({ documentIds }) });
}

/** Saves several documents as one ZIP produced by the backend. */
export async function saveDocumentsZip(
	documentIds: readonly string[],
	failureText?: string,
	deps: TransferDeps = defaultDeps
): Promise<void> {
	const response = await postDocumentIds('/api/documents/downloadzip', documentIds, deps);
	const name = quotedFileName(response.headers.get('Content-Disposition'), DEFAULT_ZIP_NAME);
	await saveResponse(response, name, failureText);
}

/** Saves several PDFs combined into one by the backend. */
export async function saveCombinedPdf(
	documentIds: readonly string[],
	failureText?: string,
	deps: TransferDeps = defaultDeps
): Promise<void> {
	const response = await postDocumentIds('/api/documents/combinepdfs', documentIds, deps);
	const name = quotedFileName(response.headers.get('Content-Disposition'), DEFAULT_COMBINED_PDF_NAME);
	await saveResponse(response, name, failureText);
}

/** Saves one register document under the name the backend gives it. */
export async function saveDocument(
	documentId: string,
	failureText?: string,
	deps: TransferDeps = defaultDeps
): Promise<void> {
	const response = await deps.apiFetch(`/api/documents/${encodeURIComponent(documentId)}/download`);
	await saveResponse(response, documentFileName(response.headers.get('Content-Disposition')), failureText);
}
