import { loadScreenData } from '$lib/foundation/screen-data';
import type { PageLoad } from './$types';
import type { OrganisationCandidate } from './candidates';

export const load: PageLoad = ({ params }) => ({
	candidates: loadScreenData<{ data: OrganisationCandidate[] }>(`/api/organisation/${encodeURIComponent(params.organisationId)}/directory/add`, { data: [] })
});
