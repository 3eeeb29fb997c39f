import { goto } from '$app/navigation';
import type { BulkAction } from './types';

/** Which set of bulk actions a page gets: the first entry whose fragment occurs in its path. */
export const BULK_ACTION_SETS = [
	{ key: 'directory-people-add', fragment: '/directory/people/add' },
	{ key: 'directory-people', fragment: '/directory/people' },
	{ key: 'directory', fragment: '/directory' },
	{ key: 'mail-inbox', fragment: '/mail/inbox' },
	{ key: 'mail-drafts', fragment: '/mail/drafts' },
	{ key: 'documents-register', fragment: '/documents/register' },
	{ key: 'documents-temp', fragment: '/documents/temp' }
] as const;

export type BulkActionSetKey = (typeof BULK_ACTION_SETS)[number]['key'];

export function bulkActionSet(path: string): BulkActionSetKey | undefined {
	return BULK_ACTION_SETS.find((entry) => path.includes(entry.fragment))?.key;
}

/**
 * A bulk action that takes the selected records to another screen. It reports "nothing
 * changed", so the table neither clears the selection nor reloads: a reload started while
 * the move is under way would cancel it and leave the user on this screen. `destination`
 * leaves whatever the next screen reads (local storage) and gives its address.
 */
export function handOff<T>(label: string, destination: (records: T[]) => string): BulkAction<T> {
	return {
		label,
		run: async (records) => {
			await goto(destination(records));
			return false;
		}
	};
}
