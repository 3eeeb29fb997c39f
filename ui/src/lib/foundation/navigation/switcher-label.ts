interface LabelInput {
	projectName?: string | null;
	organisationName?: string | null;
	pathname: string;
	/** No organisations listed and no active organisation. */
	hasNoOrganisation: boolean;
}

export function switcherLabel({ projectName, organisationName, pathname, hasNoOrganisation }: LabelInput): string {
	if (projectName) return projectName;
	if (organisationName) return organisationName;
	if (pathname === '/dashboard' && hasNoOrganisation) return 'Get Started';
	return 'Select Org or Project';
}
