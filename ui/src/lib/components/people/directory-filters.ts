// What the directory's column filters compare a person against.
import { disciplineLabel } from '$lib/foundation/disciplines';
import { directoryName } from './directory-display';
import type { DirectoryPerson } from './directory-types';

export const NO_TEMPLATE = 'No template';

/** A name filter finds a person by display name, e-mail, first or last name. */
export function nameFilterTexts(person: Pick<DirectoryPerson, 'firstName' | 'lastName' | 'email'> & { fullName?: string | null }): string[] {
	const shown = person.fullName ?? directoryName(person);
	return [shown, person.email ?? '', person.firstName ?? '', person.lastName ?? ''].filter(Boolean);
}

/**
 * A discipline filter compares its label and its stored value. A person whose organisation
 * has none offers nothing to compare, so no filter text ever finds them.
 */
export function disciplineFilterTexts(person: Pick<DirectoryPerson, 'organisation'>): string[] {
	const value = person.organisation?.discipline;
	return value ? [disciplineLabel(value), value] : [];
}

/** The template filter's value for a person: the template's name, or the "No template" choice. */
export function templateFilterValue(person: Pick<DirectoryPerson, 'permissionTemplateName'>): string {
	return person.permissionTemplateName || NO_TEMPLATE;
}
