import { loadScreenData } from '$lib/foundation/screen-data';
import type { PageLoad } from './$types';

export interface OrganisationSettings extends Record<string, unknown> {
	organisationId: string | null;
	infoFormDefaults: Record<string, string | null>;
	addressFormDefaults: Record<string, string | null>;
	hasExistingAddress: boolean;
	organisationLogoUrl: string | null;
	organisationPhotoUrl: string | null;
	mapboxAccessToken: string;
	organisationMailPrefix: string;
}

export const load: PageLoad = async ({ params }) =>
	loadScreenData<OrganisationSettings>(`/api/organisation/${encodeURIComponent(params.organisationId)}/settings`, {
		organisationId: null,
		infoFormDefaults: {},
		addressFormDefaults: {},
		hasExistingAddress: false,
		organisationLogoUrl: null,
		organisationPhotoUrl: null,
		mapboxAccessToken: '',
		organisationMailPrefix: ''
	});
