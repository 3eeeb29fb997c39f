// Administrator lists of projects and organisations.
import { personDisplayName } from '$lib/foundation/person';

export interface AdminRecord {
	id: string;
	organisationUserId: string;
	user?: { firstName?: string | null; lastName?: string | null; email?: string | null } | null;
}

export interface OrganisationUser {
	id: string;
	organisationUserId?: string;
	firstName?: string | null;
	lastName?: string | null;
	email?: string | null;
	user?: { firstName?: string | null; lastName?: string | null; email?: string | null } | null;
}

export function adminName(admin: AdminRecord): string {
	return personDisplayName(admin.user ?? {});
}

export function userName(user: OrganisationUser): string {
	return personDisplayName(user.user ?? user);
}

/** The organisation's users who are not administrators already. */
export function eligibleUsers(users: readonly OrganisationUser[], admins: readonly AdminRecord[]): OrganisationUser[] {
	const taken = new Set(admins.map((admin) => admin.organisationUserId));
	return users.filter((user) => !taken.has(user.organisationUserId ?? user.id));
}
