import type { PeopleOrganisation } from '$lib/components/recipients';
import { loadScreenData } from '$lib/foundation/screen-data';
import type { DistributionGroup } from './groups';
import type { PageLoad } from './$types';

const enc = encodeURIComponent;

export const load: PageLoad = ({ params }) => ({
	groupsData: loadScreenData<{ groups: DistributionGroup[]; usersByOrg: PeopleOrganisation[]; projectId: string; organisationId: string }>(
		`/api/project/${enc(params.organisationId)}/${enc(params.projectId)}/directory/distribution-groups`,
		{ groups: [], usersByOrg: [], projectId: params.projectId, organisationId: params.organisationId }
	)
});
