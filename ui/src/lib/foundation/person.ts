// How a person is named wherever the app shows one: one rule for every list, chip and menu.

export interface PersonNames {
	firstName?: string | null;
	lastName?: string | null;
	/** A name the backend already joined, for records that carry no separate parts. */
	name?: string | null;
	email?: string | null;
}

/** First and last name joined by a blank, or whichever is present; empty without either. */
export function fullName(person: PersonNames | null | undefined): string {
	return [person?.firstName?.trim(), person?.lastName?.trim()].filter(Boolean).join(' ');
}

/** The full name, else the joined name the record carries, else the e-mail address. */
export function personDisplayName(person: PersonNames | null | undefined): string {
	return fullName(person) || person?.name?.trim() || person?.email?.trim() || '';
}

/**
 * Upper-cased first letters of first and last name; a record with only a joined name gives
 * its first and last word's. Empty without any name.
 */
export function personInitials(person: PersonNames | null | undefined): string {
	let first = person?.firstName?.trim() ?? '';
	let last = person?.lastName?.trim() ?? '';
	if (!first && !last) {
		const words = (person?.name ?? '').trim().split(/\s+/).filter(Boolean);
		first = words[0] ?? '';
		last = words.length > 1 ? words[words.length - 1] : '';
	}
	return `${first.charAt(0)}${last.charAt(0)}`.toUpperCase();
}

/** Where a person's picture comes from: an uploaded one wins over an outside address. */
export interface PersonPicture {
	avatarStorageKey?: string | null;
	avatarUrl?: string | null;
}

/**
 * The backend path (or outside address) of a person's picture, before `resolveApiUrl`; null
 * when initials are drawn instead.
 */
export function avatarPath(person: PersonPicture | null | undefined): string | null {
	const key = person?.avatarStorageKey?.trim();
	if (key) return `/api/settings/account/profile/avatar/${encodeURIComponent(key)}`;
	return person?.avatarUrl?.trim() || null;
}
