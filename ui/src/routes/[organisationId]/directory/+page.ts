import type { DirectoryPerson, TemplateChoice } from '$lib/components/people/directory-types';
import { loadScreenData } from '$lib/foundation/screen-data';
import type { PageLoad } from './$types';

// Handed over unresolved so the screen shows its skeleton while the members are read.
export const load: PageLoad = ({ params }) => ({
	members: loadScreenData<{ directory: { users: DirectoryPerson[]; organisationPermissionTemplates: TemplateChoice[] } }>(
		`/api/organisation/${encodeURIComponent(params.organisationId)}/directory`,
		{ directory: { users: [], organisationPermissionTemplates: [] } }
	)
});
