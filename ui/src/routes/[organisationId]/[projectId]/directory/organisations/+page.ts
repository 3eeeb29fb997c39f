import type { MemberOrganisation } from '$lib/components/people/directory-types';
import { loadScreenData } from '$lib/foundation/screen-data';
import type { PageLoad } from './$types';

const enc = encodeURIComponent;

export const load: PageLoad = ({ params }) => ({
	organisations: loadScreenData<{ organisations: { organisations: MemberOrganisation[] } }>(
		`/api/project/${enc(params.organisationId)}/${enc(params.projectId)}/directory/organisations`,
		{ organisations: { organisations: [] } }
	)
});
