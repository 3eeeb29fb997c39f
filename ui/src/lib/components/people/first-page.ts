// A long people list paints its first page from the first few people, asked for on their own,
// while the whole list is still on its way.
import { isTableParam } from '$lib/components/data-table/address';

/** As many people as the table's largest page shows. */
export const FIRST_PEOPLE = 50;

/**
 * Whether the first people are what the table shows first at this address: not when the
 * address searches, filters or turns to a later page (the table reads those back from it).
 */
export function firstPeopleFit(params: URLSearchParams): boolean {
	for (const [name, value] of params) {
		if (name === 'size' || (name === 'page' && value === '1')) continue;
		if (isTableParam(name)) return false;
	}
	return true;
}
