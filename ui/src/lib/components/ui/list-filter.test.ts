import { describe, expect, it } from 'vitest';
import { containsSearch } from './list-filter';

describe('containsSearch', () => {
	it.each([
		['Structural Engineer', 'engineer', 1],
		['Structural Engineer', '  ENGINEER ', 1],
		['Structural Engineer', '', 1],
		['Structural Engineer', 'ural eng', 1],
		// Letters in order but apart: a fuzzy match, which these lists must not make.
		['Electrical contractor, New Guinea Estates', 'engineer', 0],
		['Site Manager', 'manager site', 0],
		['odd|name@example.test person:ou-1', 'name@EXAMPLE', 1]
	])('%s with %j gives %i', (entry, search, kept) => {
		expect(containsSearch(entry, search)).toBe(kept);
	});
});
