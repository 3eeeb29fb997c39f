import type { DirectoryPerson, TemplateChoice } from '$lib/components/people/directory-types';
import { FIRST_PEOPLE, firstPeopleFit } from '$lib/components/people/first-page';
import { loadScreenData } from '$lib/foundation/screen-data';
import type { PageLoad } from './$types';

export interface ProjectDirectory {
	users: DirectoryPerson[];
	projectPermissionTemplates: TemplateChoice[];
	organisations: { id: string; name: string; requiresApproval?: boolean }[];
}

const enc = encodeURIComponent;

const empty = (): { directory: ProjectDirectory } => ({ directory: { users: [], projectPermissionTemplates: [], organisations: [] } });

// Handed over unresolved so the screen shows its skeleton while the people are read; the first
// page's people come on their own, ahead of the whole list, when they are what the table shows
// first. The table's own address changes do not load the page again.
export const load: PageLoad = ({ params, url, untrack }) => {
	const path = `/api/project/${enc(params.organisationId)}/${enc(params.projectId)}/directory/people`;
	const people = loadScreenData(path, empty(), { packed: true });
	return {
		people,
		firstPeople: untrack(() => firstPeopleFit(url.searchParams)) ? loadScreenData(`${path}?first=${FIRST_PEOPLE}`, empty()) : people
	};
};
