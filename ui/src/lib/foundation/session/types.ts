export interface User {
	id: string;
	firstName: string | null;
	lastName: string | null;
	email: string;
	organisationId: string | null;
	/** Display name of the active organisation, when the store knows it. */
	organisationName?: string | null;
	verified: boolean;
	avatarUrl?: string | null;
	jobTitle?: string | null;
	phoneNumber?: string | null;
}

export interface HeaderOrganisation {
	id: string;
	name: string;
	logo?: string | null;
}

export interface HeaderProject {
	projectId: string;
	organisationId: string;
	organisationName: string;
	name: string;
	logo?: string | null;
}

export interface HeaderData {
	organisations: HeaderOrganisation[];
	projects: HeaderProject[];
	userActiveOrganisation?: HeaderOrganisation | null;
}

/** What the root layout gives every page. */
export interface RootLayoutData extends Record<string, unknown> {
	id: string | null;
	user: User | null;
	header: HeaderData | null;
}
