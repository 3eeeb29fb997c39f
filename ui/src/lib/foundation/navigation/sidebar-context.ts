import { hasOrganisationAccess, isHost, isPrimaryOrganisation } from '../rights';
import type { User } from '../session/types';
import type { FrameData } from './layout-data';
import type { SidebarContext, SidebarType } from './sidebar-model';

interface Params {
	organisationId?: string;
	projectId?: string;
}

/** The sidebar's inputs from the route and the merged layout data. */
export function sidebarContext(type: SidebarType, params: Params, data: FrameData, user: User | null): SidebarContext {
	const rights = type === 'project' ? data.projectPermissions : type === 'organisation' ? data.orgPermissions : undefined;
	return {
		type,
		rights: rights ?? {},
		host: isHost(data),
		primary: isPrimaryOrganisation(data, params.organisationId, user?.organisationId, user !== null),
		organisationAccess: hasOrganisationAccess(data),
		organisationId: params.organisationId,
		projectId: type === 'project' ? params.projectId : undefined,
		pendingApprovalsCount: data.pendingApprovalsCount,
		pendingApplicationsCount: data.pendingApplicationsCount
	};
}
