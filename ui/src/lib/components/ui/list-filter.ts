/**
 * The filter of the searchable lists (choices, pickers): an entry is kept when it contains the
 * search text, ignoring case and the blanks around the search. Plain containment, not the
 * command list's fuzzy default: in a list of sixty trades a search for "engineer" must not
 * offer every name that happens to hold those letters in order.
 */
export function containsSearch(entry: string, search: string): number {
	return entry.toLowerCase().includes(search.trim().toLowerCase()) ? 1 : 0;
}
