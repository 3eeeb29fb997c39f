import { loadScreenData } from '$lib/foundation/screen-data';
import type { PageLoad } from './$types';

export interface MembershipApplication {
	id: string;
	status: string;
	dateCreated: string | null;
	dateReviewed: string | null;
	message: string | null;
	userFirstName: string | null;
	userLastName: string | null;
	userEmail: string | null;
	projectName: string | null;
	initiatedByUserId?: string;
	initiatorFirstName?: string;
	initiatorLastName?: string;
}

export interface ApplicationsData extends Record<string, unknown> {
	organisation: { id: string; name: string } | null;
	applications: MembershipApplication[];
	permissionTemplates: { id: string; name: string; description?: string }[];
}

export const load: PageLoad = async ({ params }) =>
	loadScreenData<ApplicationsData>(`/api/organisation/${encodeURIComponent(params.organisationId)}/user-applications`, {
		organisation: null,
		applications: [],
		permissionTemplates: []
	});
