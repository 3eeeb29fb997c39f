// What a recipient field holds and how its value is made: the mail's To and Cc lists are
// recipient entries, "{email}|{organisationUserId}", built from the chosen people and the
// members of the chosen distribution groups.
import { sendJson, type Reply } from '$lib/foundation/api';
import { fullName } from '$lib/foundation/person';

export interface PickerPerson {
	id: string;
	organisationUserId: string;
	email: string;
	firstName?: string | null;
	lastName?: string | null;
	avatarUrl?: string | null;
	avatarStorageKey?: string | null;
}

/** People by organisation: the source of every choice of project people. */
export interface PeopleOrganisation {
	name: string;
	users: PickerPerson[];
}

export interface PickerGroup {
	id: string;
	name: string;
	description?: string | null;
	memberCount: number;
}

export interface GroupMember {
	/** The membership of the group, not of the organisation. */
	id: string;
	organisationUserId: string;
	user: Omit<PickerPerson, 'organisationUserId'> | null;
}

/** A person chosen in a field, with the organisation they were found under. */
export interface ChosenPerson extends PickerPerson {
	organisationName: string;
}

export function recipientEntry(email: string, organisationUserId: string): string {
	return `${email}|${organisationUserId}`;
}

/**
 * An entry's e-mail and membership parts. The split is at the last bar: an e-mail address may
 * itself hold a "|", a membership identifier never does. No bar: the whole text is the address.
 */
export function splitRecipient(entry: string): { email: string; organisationUserId: string | null } {
	const bar = entry.lastIndexOf('|');
	if (bar < 0) return { email: entry.trim(), organisationUserId: null };
	const organisationUserId = entry.slice(bar + 1).trim();
	return { email: entry.slice(0, bar).trim(), organisationUserId: organisationUserId || null };
}

/** A chip's name: first and last name when both exist, else the e-mail. */
export function chipName(person: PickerPerson): string {
	return person.firstName?.trim() && person.lastName?.trim() ? fullName(person) : person.email;
}

/** A name in the list: the person's display name. */
export function listName(person: PickerPerson): string {
	return fullName(person) || person.email;
}

/**
 * The field's value: the chosen people in chip order, then each chosen group's members that
 * have a user, in group and member order; a repeated entry stays only at its first place.
 */
export function recipientList(people: readonly PickerPerson[], groupIds: readonly string[], membersOf: (groupId: string) => readonly GroupMember[]): string[] {
	const entries = new Set<string>();
	for (const person of people) entries.add(recipientEntry(person.email, person.organisationUserId));
	for (const groupId of groupIds) {
		for (const member of membersOf(groupId)) {
			if (member.user) entries.add(recipientEntry(member.user.email, member.organisationUserId));
		}
	}
	return [...entries];
}

/**
 * The chips of a field opened with stored entries: each entry's person, looked up by
 * membership first and by e-mail when that finds nobody; entries that match nobody are dropped.
 * Groups never come back: what was stored are their people.
 */
export function restoreChosen(entries: readonly string[], usersByOrg: readonly PeopleOrganisation[]): ChosenPerson[] {
	const byMembership = new Map<string, ChosenPerson>();
	const byEmail = new Map<string, ChosenPerson>();
	for (const organisation of usersByOrg) {
		for (const user of organisation.users) {
			const chosen = { ...user, organisationName: organisation.name };
			if (!byMembership.has(user.organisationUserId)) byMembership.set(user.organisationUserId, chosen);
			const email = user.email.toLowerCase();
			if (!byEmail.has(email)) byEmail.set(email, chosen);
		}
	}
	const restored: ChosenPerson[] = [];
	for (const entry of entries) {
		const { email, organisationUserId } = splitRecipient(entry);
		const person = (organisationUserId ? byMembership.get(organisationUserId) : undefined) ?? byEmail.get(email.toLowerCase());
		if (person && !restored.some((chosen) => chosen.organisationUserId === person.organisationUserId)) restored.push(person);
	}
	return restored;
}

interface MembersReply extends Reply {
	members?: GroupMember[];
}

/**
 * The members of distribution groups, each fetched the first time it is needed and kept for
 * the life of the page. A failed fetch gives no members and is tried again next time.
 */
export class GroupMemberCache {
	private readonly known = new Map<string, GroupMember[]>();
	private readonly pending = new Map<string, Promise<GroupMember[]>>();

	/** The members already fetched; empty for a group not (yet) known. */
	peek(groupId: string): readonly GroupMember[] {
		return this.known.get(groupId) ?? [];
	}

	async members(groupId: string): Promise<GroupMember[]> {
		const known = this.known.get(groupId);
		if (known) return known;
		let pending = this.pending.get(groupId);
		if (!pending) {
			pending = this.fetch(groupId).finally(() => this.pending.delete(groupId));
			this.pending.set(groupId, pending);
		}
		return pending;
	}

	private async fetch(groupId: string): Promise<GroupMember[]> {
		try {
			const { ok, reply } = await sendJson<MembersReply>('GET', `/api/directory/distribution-groups/${encodeURIComponent(groupId)}/members`);
			if (!ok || !Array.isArray(reply.members)) throw new Error(reply.error ?? reply.message ?? 'no members in the reply');
			this.known.set(groupId, reply.members);
			return reply.members;
		} catch (caught) {
			console.error('[Recipient Picker] group members', groupId, caught);
			return [];
		}
	}
}
