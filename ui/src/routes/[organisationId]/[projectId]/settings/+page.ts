import { loadScreenData } from '$lib/foundation/screen-data';
import type { PageLoad } from './$types';

export type ProjectSettings = Record<string, string | null | undefined>;

export const load: PageLoad = async ({ params }) => {
	const path = `/api/project/${encodeURIComponent(params.organisationId)}/${encodeURIComponent(params.projectId)}/settings`;
	const { loadError, ...record } = await loadScreenData<Record<string, unknown>>(path, {});
	// The reply is the record plus `success`, which is no field of it.
	delete record.success;
	return { settings: record as ProjectSettings, loadError };
};
