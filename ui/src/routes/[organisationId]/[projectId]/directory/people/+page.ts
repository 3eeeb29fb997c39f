import type { DirectoryPerson, TemplateChoice } from '$lib/components/people/directory-types';
import { loadScreenData } from '$lib/foundation/screen-data';
import type { PageLoad } from './$types';

export interface ProjectDirectory {
	users: DirectoryPerson[];
	projectPermissionTemplates: TemplateChoice[];
	organisations: { id: string; name: string; requiresApproval?: boolean }[];
}

const enc = encodeURIComponent;

// Handed over unresolved so the screen shows its skeleton while the people are read.
export const load: PageLoad = ({ params }) => ({
	people: loadScreenData<{ directory: ProjectDirectory }>(`/api/project/${enc(params.organisationId)}/${enc(params.projectId)}/directory/people`, {
		directory: { users: [], projectPermissionTemplates: [], organisations: [] }
	})
});
