import { goto } from '$app/navigation';
import type { BulkAction } from './types';

// Kept apart from the table's other modules, which also build outside the app (the table's
// bench page), where the app's navigation does not exist.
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
