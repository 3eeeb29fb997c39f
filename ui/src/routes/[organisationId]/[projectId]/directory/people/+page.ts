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

// Handed over unresolved so the screen shows its skeleton while the people are read. When the
// first page's people are what the table shows first, they are asked for on their own, and the
// whole list only once they are painted: it would otherwise take the server and the page's
// thread from them. The table's own address changes do not load the page again.
export const load: PageLoad = ({ params, url, untrack }) => {
	const path = `/api/project/${enc(params.organisationId)}/${enc(params.projectId)}/directory/people`;
	const whole = () => loadScreenData(path, empty(), { packed: true });
	if (!untrack(() => firstPeopleFit(url.searchParams))) {
		const people = whole();
		return { people, firstPeople: people };
	}
	const firstPeople = loadScreenData(`${path}?first=${FIRST_PEOPLE}`, empty());
	// A hidden page draws no frames; it waits a moment instead.
	const painted = () =>
		new Promise<void>((done) => {
			requestAnimationFrame(() => setTimeout(done));
			setTimeout(done, 100);
		});
	return { people: firstPeople.then(painted, painted).then(whole), firstPeople };
};
