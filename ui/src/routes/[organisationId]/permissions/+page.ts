import type { AssignedUser } from '$lib/components/permissions/assignment';
import type { CatalogueEntry } from '$lib/components/permissions/permissions-api';
import type { PermissionRow, PermissionTemplate, TemplatePermissionValue } from '$lib/components/permissions/template-rules';
import { loadScreenData } from '$lib/foundation/screen-data';
import type { PageLoad } from './$types';

export type OrganisationPermissions = {
	templates: PermissionTemplate[];
	rows: PermissionRow[];
	projectTemplates: PermissionTemplate[];
	projectTemplatePermissions: TemplatePermissionValue[];
	projectPermissions: CatalogueEntry[];
	organisationUsers: AssignedUser[];
};

export const load: PageLoad = ({ params }) => ({
	permissions: loadScreenData<OrganisationPermissions>(`/api/organisation/${encodeURIComponent(params.organisationId)}/permissions`, {
		templates: [],
		rows: [],
		projectTemplates: [],
		projectTemplatePermissions: [],
		projectPermissions: [],
		organisationUsers: []
	})
});
