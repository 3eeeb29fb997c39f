// The user's rights as the layouts deliver them: category → permission keys held.
// They only decide what is offered; the backend decides what is allowed.

export type Rights = Record<string, string[] | undefined>;

/** A missing rights object counts as empty everywhere. */
export type MaybeRights = Rights | null | undefined;

export function hasPermissionCategory(rights: MaybeRights, category: string): boolean {
	const keys = rights?.[category];
	return Array.isArray(keys) && keys.length > 0;
}

export function hasPermission(rights: MaybeRights, category: string, key: string): boolean {
	const keys = rights?.[category];
	return Array.isArray(keys) && keys.includes(key);
}

/** Layout fields that decide host, primary and tender gating. */
export interface OrganisationFlags {
	isHostAccountType?: boolean | null;
	isHostOrganisation?: boolean | null;
	isUsersPrimaryOrganisation?: boolean | null;
	organisationAccess?: unknown;
}

export function isHost(data: OrganisationFlags): boolean {
	if (typeof data.isHostAccountType === 'boolean') return data.isHostAccountType;
	if (typeof data.isHostOrganisation === 'boolean') return data.isHostOrganisation;
	return true;
}

export function isPrimaryOrganisation(
	data: OrganisationFlags,
	routeOrganisationId: string | undefined,
	userOrganisationId: string | null | undefined,
	hasUser: boolean
): boolean {
	if (typeof data.isUsersPrimaryOrganisation === 'boolean') return data.isUsersPrimaryOrganisation;
	if (!routeOrganisationId || !hasUser) return true;
	return userOrganisationId === routeOrganisationId;
}

export function hasOrganisationAccess(data: OrganisationFlags): boolean {
	return data.organisationAccess !== undefined && data.organisationAccess !== null && data.organisationAccess !== false;
}
