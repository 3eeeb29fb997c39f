// The distribution groups screen's rules: member names, who may still be added, the collapsed chips.
import type { GroupMember, PeopleOrganisation } from '$lib/components/recipients';

export interface DistributionGroup {
	id: string;
	name: string;
	description?: string | null;
	memberCount: number;
	members?: GroupMember[];
	dateCreated?: string | null;
}

/** First and last name when both exist, else the e-mail, else "Unknown User". */
export function memberName(member: GroupMember): string {
	const user = member.user;
	const first = user?.firstName?.trim();
	const last = user?.lastName?.trim();
	if (first && last) return `${first} ${last}`;
	return user?.email?.trim() || 'Unknown User';
}

/** The first letter of the first name, else of the e-mail, upper-cased; "?" without either. */
export function memberLetter(member: GroupMember): string {
	const source = member.user?.firstName?.trim() || member.user?.email?.trim() || '';
	return source ? source.charAt(0).toUpperCase() : '?';
}

export const COLLAPSED_CHIPS = 3;

/** The chips of a collapsed card and how many members are left out. */
export function collapsedMembers(members: readonly GroupMember[]): { shown: GroupMember[]; more: number } {
	return { shown: members.slice(0, COLLAPSED_CHIPS), more: Math.max(members.length - COLLAPSED_CHIPS, 0) };
}

/** The people who can still join: those not in the group, by organisation, without empty organisations. */
export function addablePeople(usersByOrg: readonly PeopleOrganisation[], members: readonly GroupMember[]): PeopleOrganisation[] {
	const inGroup = new Set(members.map((member) => member.organisationUserId));
	return usersByOrg
		.map((organisation) => ({ ...organisation, users: organisation.users.filter((user) => !inGroup.has(user.organisationUserId)) }))
		.filter((organisation) => organisation.users.length > 0);
}

/** "Jan 5, 2025". */
export function createdText(value: string | null | undefined): string {
	if (!value) return '';
	const date = new Date(value);
	return Number.isNaN(date.getTime()) ? '' : new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' }).format(date);
}
