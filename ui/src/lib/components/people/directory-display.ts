// How the directory names people and organisations and where their pictures come from.
import { resolveApiUrl } from '$lib/foundation/api';
import { avatarPath, fullName, type PersonNames, type PersonPicture } from '$lib/foundation/person';
import { initials as userInitials } from '$lib/foundation/navigation/user-store.svelte';

/** First and last name, or "Unknown" without either: the directory never shows a bare e-mail as a name. */
export function directoryName(person: PersonNames | null | undefined): string {
	return fullName(person) || 'Unknown';
}

/** The person's initials, else the user menu's placeholder. */
export function directoryInitials(person: Pick<PersonNames, 'firstName' | 'lastName'> | null | undefined): string {
	return userInitials({ firstName: person?.firstName ?? null, lastName: person?.lastName ?? null });
}

/** The picture's absolute address, or null when initials are drawn. */
export function avatarAddress(person: PersonPicture | null | undefined): string | null {
	const path = avatarPath(person);
	return path ? resolveApiUrl(path) : null;
}

const IMAGE_PATH = '/api/organisations/image/';
// Where the backend records the address of an image it keeps.
const STORED_IMAGE_PATH = '/api/images/';

/**
 * An organisation logo's backend path (or outside address), before `resolveApiUrl`; null when
 * its initials are drawn. A stored key is served by the backend's image route; only an outside
 * address is used as it is.
 */
export function organisationLogoPath(value: string | null | undefined): string | null {
	const logo = value?.trim();
	if (!logo || logo === 'Building') return null;
	if (logo.startsWith('http')) return logo;
	if (logo.startsWith(IMAGE_PATH)) return logo;
	if (logo.startsWith(STORED_IMAGE_PATH)) return STORED_IMAGE_PATH + keySegments(logo.slice(STORED_IMAGE_PATH.length));
	return IMAGE_PATH + keySegments(logo);
}

// A key's segments, each encoded: no step out of the image route, whatever the value holds.
function keySegments(key: string): string {
	return key.split('/').filter((part) => part && part !== '.' && part !== '..').map(encodeURIComponent).join('/');
}

/** An organisation logo's absolute address, or null when its initials are drawn. */
export function organisationLogoAddress(value: string | null | undefined): string | null {
	const path = organisationLogoPath(value);
	return path ? resolveApiUrl(path) : null;
}

/** The first two letters of the name, upper-cased; `fallback` without a name. */
export function organisationInitials(name: string | null | undefined, fallback = ''): string {
	const text = name?.trim() ?? '';
	return text ? text.slice(0, 2).toUpperCase() : fallback;
}
