import type { TemplateChoice } from '$lib/components/people/directory-types';
import { loadScreenData } from '$lib/foundation/screen-data';
import type { PageLoad } from './$types';
import type { Candidate } from './candidates';

const enc = encodeURIComponent;

export const load: PageLoad = ({ params }) => ({
	candidates: loadScreenData<{ data: Candidate[]; templates: TemplateChoice[] }>(
		`/api/project/${enc(params.organisationId)}/${enc(params.projectId)}/directory/people/add`,
		{ data: [], templates: [] }
	)
});
