import { loadPageData } from '$lib/foundation/page-data';
import { detectPlatform } from '$lib/foundation/api';

/**
 * Reads a document screen's page data. A refused read leaves `loadError` set in the browser;
 * the desktop shell renders such a screen with empty data instead.
 */
export async function loadDocumentsPage<T extends Record<string, unknown>>(
	organisationId: string,
	projectId: string,
	leaf: string,
	current: T,
	options: { packed?: boolean } = {}
): Promise<T & { loadError: string | null }> {
	let loadError: string | null = null;
	const path = `/api/project/${encodeURIComponent(organisationId)}/${encodeURIComponent(projectId)}/documents/${leaf}`;
	const data = await loadPageData<T>({
		path,
		current,
		packed: options.packed,
		onFailedStatus: (status) => {
			if (detectPlatform() !== 'desktop') loadError = `Request failed with status ${status}`;
		}
	});
	return { ...data, loadError };
}
