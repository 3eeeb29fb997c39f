import { loadScreenData } from '$lib/foundation/screen-data';

const enc = encodeURIComponent;

/** Reads a mail screen's page data from `/api/project/{org}/{project}/mail/{leaf}`. */
export function loadMailPage<T extends Record<string, unknown>>(organisationId: string, projectId: string, leaf: string, current: T, options: { packed?: boolean } = {}) {
	return loadScreenData(`/api/project/${enc(organisationId)}/${enc(projectId)}/mail/${leaf}`, current, options);
}
