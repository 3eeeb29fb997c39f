import type { AssignedUser } from '$lib/components/permissions/assignment';
import type { PermissionRow, PermissionTemplate } from '$lib/components/permissions/template-rules';
import { loadScreenData } from '$lib/foundation/screen-data';
import type { PageLoad } from './$types';

const enc = encodeURIComponent;

export const load: PageLoad = ({ params }) => ({
	permissions: loadScreenData<{ templates: PermissionTemplate[]; rows: PermissionRow[]; projectUsers: AssignedUser[] }>(
		`/api/project/${enc(params.organisationId)}/${enc(params.projectId)}/permissions`,
		{ templates: [], rows: [], projectUsers: [] }
	)
});
