// The records the directory screens receive, as the backend sends them.

export interface DirectoryOrganisation {
	id: string;
	name: string;
	description?: string | null;
	discipline?: string | null;
	avatarUrl?: string | null;
	dateCreated?: string | null;
}

export interface DirectoryPerson {
	id: string;
	organisationUserId?: string | null;
	firstName?: string | null;
	lastName?: string | null;
	email: string;
	jobTitle?: string | null;
	phoneNumber?: string | null;
	dateOfBirth?: string | null;
	avatarStorageKey?: string | null;
	avatarUrl?: string | null;
	organisation?: DirectoryOrganisation | null;
	organisationUserStatus?: string | null;
	permissionTemplateName?: string | null;
	projectPermissionTemplateId?: string | null;
	dateCreated?: string | null;
}

export interface TemplateChoice {
	id: string;
	name: string;
	description?: string | null;
}

export interface OrganisationMember {
	id: string;
	name?: string | null;
	firstName?: string | null;
	lastName?: string | null;
	email?: string | null;
	organisation?: string | null;
	avatarUrl?: string | null;
	avatarStorageKey?: string | null;
}

export interface MemberOrganisation {
	id: string;
	name: string;
	description?: string | null;
	logoUrl?: string | null;
	discipline?: string | null;
	accountingLink?: { provider?: string | null; externalName?: string | null } | null;
	memberCount?: number;
	members?: OrganisationMember[];
	dateCreated?: string | null;
}

/** One granted or withheld permission of a template, as previews list them. */
export interface TemplatePermission {
	id: string;
	value: boolean;
	permission?: { name?: string | null; description?: string | null; category?: string | null } | null;
}

/** What the organisation detail sheet shows; the contract screens pass their company records. */
export interface SheetOrganisation {
	name: string;
	logoUrl?: string | null;
	description?: string | null;
	discipline?: string | null;
	dateCreated?: string | null;
	members?: OrganisationMember[];
}
