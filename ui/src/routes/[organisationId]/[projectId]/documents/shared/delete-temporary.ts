import { documentsApi } from './documents-api';

/**
 * Deletes a temporary document. The record knows its own stored object, so the backend
 * removes both; a storage key rebuilt here from the id and file name would never match the
 * key the upload used (upload id and sanitised name), and would leave the object behind.
 */
export async function deleteTemporaryDocument(documentId: string): Promise<boolean> {
	const result = await documentsApi.remove(documentId).catch(() => null);
	return result?.ok === true;
}
