// Who has which template: the people grouped by organisation and found by a search.

export interface AssignedUser {
	id?: string | null;
	name?: string | null;
	email?: string | null;
	organisationName?: string | null;
	avatarUrl?: string | null;
	avatarStorageKey?: string | null;
	currentTemplateId?: string | null;
	currentTemplateName?: string | null;
}

/** People whose name, e-mail or organisation contains the text, case-insensitive. */
export function searchUsers<U extends AssignedUser>(users: readonly U[], text: string): U[] {
	const needle = text.trim().toLowerCase();
	if (!needle) return [...users];
	return users.filter((user) => [user.name, user.email, user.organisationName].some((value) => value?.toLowerCase().includes(needle)));
}

/** People by organisation name, organisations in the order they first occur. */
export function byOrganisation<U extends AssignedUser>(users: readonly U[]): { organisation: string; users: U[] }[] {
	const groups = new Map<string, U[]>();
	for (const user of users) {
		const organisation = user.organisationName || 'Unknown Organisation';
		const list = groups.get(organisation) ?? [];
		list.push(user);
		groups.set(organisation, list);
	}
	return [...groups].map(([organisation, list]) => ({ organisation, users: list }));
}

/** The first letters of the name's words, at most two, upper-cased; "U" without a name. */
export function nameInitials(name: string | null | undefined): string {
	const words = (name ?? '').trim().split(/\s+/).filter(Boolean);
	return words.length ? words.slice(0, 2).map((word) => word.charAt(0).toUpperCase()).join('') : 'U';
}
