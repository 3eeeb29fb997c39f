// The context the organisation and project layouts give every page below them.
import type { Rights } from '../rights';
import type { User } from '../session/types';

export interface Organisation {
	id: string;
	name: string;
	logo?: string | null;
	accountType?: 'host' | 'guest';
	[field: string]: unknown;
}

export interface Project {
	projectId: string;
	organisationId: string;
	name: string;
	logo?: string | null;
	[field: string]: unknown;
}

export interface OrganisationLayoutData extends Record<string, unknown> {
	user?: User | null;
	users?: unknown[];
	organisation: Organisation | null;
	projects: Project[] | null;
	organisationAccess?: unknown;
	isUsersPrimaryOrganisation?: boolean;
	isHostAccountType?: boolean;
	isHostOrganisation?: boolean;
	orgPermissions?: Rights;
	pendingApplicationsCount?: number;
	organisationPermissionTemplates?: unknown[];
}

export interface ProjectLayoutData extends Record<string, unknown> {
	project: Project | null;
	projectAccess?: unknown;
	isHostOrganisation?: boolean;
	projectPermissions?: Rights;
}

/** Everything a page may find in its merged data from the frame's layouts. */
export type FrameData = Partial<OrganisationLayoutData & ProjectLayoutData> & {
	pendingApprovalsCount?: number;
};
