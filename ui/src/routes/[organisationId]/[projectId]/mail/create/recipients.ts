import type { OrganisationPeople, PersonEntry } from './compose-types';

export function recipientEntry(person: Pick<PersonEntry, 'email' | 'organisationUserId'>): string {
	return `${person.email}|${person.organisationUserId}`;
}

export function personLabel(person: Pick<PersonEntry, 'firstName' | 'lastName' | 'email'>): string {
	return person.firstName && person.lastName ? `${person.firstName} ${person.lastName}` : person.email;
}

/**
 * The people stored entries name: by membership identifier first, else by e-mail. Entries that
 * match nobody in the project are dropped, and each person is listed once.
 */
export function restoreRecipients(entries: readonly string[], usersByOrg: readonly OrganisationPeople[]): { person: PersonEntry; organisation: string }[] {
	const everyone = usersByOrg.flatMap((organisation) => organisation.users.map((person) => ({ person, organisation: organisation.name })));
	const found: { person: PersonEntry; organisation: string }[] = [];
	for (const entry of entries) {
		const bar = entry.indexOf('|');
		const email = (bar < 0 ? entry : entry.slice(0, bar)).toLowerCase();
		const membership = bar < 0 ? '' : entry.slice(bar + 1);
		const match =
			(membership && everyone.find((candidate) => candidate.person.organisationUserId === membership)) ||
			everyone.find((candidate) => candidate.person.email.toLowerCase() === email);
		if (match && !found.some((f) => f.person.organisationUserId === match.person.organisationUserId)) found.push(match);
	}
	return found;
}
