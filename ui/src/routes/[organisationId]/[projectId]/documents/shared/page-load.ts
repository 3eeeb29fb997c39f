import { loadScreenData } from '$lib/foundation/screen-data';

/** Reads a document screen's page data from `/api/project/{org}/{project}/documents/{leaf}`. */
export function loadDocumentsPage<T extends Record<string, unknown>>(
	organisationId: string,
	projectId: string,
	leaf: string,
	current: T,
	options: { packed?: boolean } = {}
): Promise<T & { loadError: string | null }> {
	const path = `/api/project/${encodeURIComponent(organisationId)}/${encodeURIComponent(projectId)}/documents/${leaf}`;
	return loadScreenData(path, current, options);
}
