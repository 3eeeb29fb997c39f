import { describe, expect, it } from 'vitest';
import { firstRowsInOrder } from './first-rows';
import { flattenRows, groupRows, identityOrder, sortRows } from './pipeline';
import { RowIndex } from './row-index';
import type { ColumnSort, ExpandedState } from './types';

interface Row {
	id: string;
	a: string;
	b: string;
	n: number | null;
	name: string;
}

// Ties, missing values and mixed case, in no order: the first rows must come out exactly
// as the full sort puts them, ties in the rows' own order.
function makeRows(count: number): Row[] {
	return Array.from({ length: count }, (_, i) => ({
		id: `r${i}`,
		a: 'xyz'[(i * 7) % 3],
		b: 'pq'[i % 2],
		n: i % 5 === 0 ? null : (i * 7) % 11,
		name: i % 4 === 0 ? `Name ${(i * 13) % 17}` : `name ${(i * 13) % 17}`
	}));
}

const columns = [{ id: 'a' }, { id: 'b' }, { id: 'n' }, { id: 'name' }];

const sortings: ColumnSort[][] = [
	[{ id: 'n', desc: false }],
	[{ id: 'n', desc: true }],
	[{ id: 'name', desc: false }, { id: 'n', desc: true }],
	[{ id: 'b', desc: true }, { id: 'missing', desc: false }],
	[]
];

describe('first rows in order', () => {
	const rows = makeRows(700);
	const index = new RowIndex(rows, columns, (row) => row.id);

	it.each(sortings.map((sorting) => [JSON.stringify(sorting), sorting]))(
		'%s: as many rows as wanted, as the full sort orders them',
		(_, sorting) => {
			const full = sortRows(new RowIndex(rows, columns, (row) => row.id), sorting);
			const first = firstRowsInOrder(index, sorting);
			// Few wanted keeps the first ones; many wanted (past 256) sorts them all.
			for (const wanted of [0, 1, 20, 256, 257, 700, 1000]) {
				expect(first(identityOrder(index), wanted).slice(0, wanted)).toEqual(full.slice(0, wanted));
			}
		}
	);
});

describe('pages before the full order is known', () => {
	const rows = makeRows(47);
	const expansions: ExpandedState[] = [
		{ all: true, toggled: new Set() },
		{ all: true, toggled: new Set(['a:y>']) },
		{ all: false, toggled: new Set(['a:x>', 'a:x>b:q>']) }
	];
	const cases = [[], ['a'], ['a', 'b']].flatMap((grouping) =>
		sortings.flatMap((sorting) => expansions.map((expanded) => ({ grouping, sorting, expanded })))
	);

	it.each(cases)('grouped by $grouping, sorted by $sorting: every page matches the sorted body', ({ grouping, sorting, expanded }) => {
		const sortedIndex = new RowIndex(rows, columns, (row) => row.id);
		const order = sortRows(sortedIndex, sorting);
		const sorted = flattenRows(order, groupRows(sortedIndex, order, grouping, sorting), expanded);
		// A fresh index: no column's order is worked out, as when rows were just handed over.
		const index = new RowIndex(rows, columns, (row) => row.id);
		const own = identityOrder(index);
		const unsorted = flattenRows(own, groupRows(index, own, grouping, sorting), expanded, firstRowsInOrder(index, sorting));
		expect(unsorted.total).toBe(sorted.total);
		const ids = (slice: ReturnType<typeof sorted.slice>) =>
			slice.entries.map((entry) => (entry >= 0 ? entry : slice.groups[-entry - 1].id));
		for (const size of [1, 6, 20]) {
			for (let start = 0; start < sorted.total; start += size) {
				expect(ids(unsorted.slice(start, size))).toEqual(ids(sorted.slice(start, size)));
			}
		}
		expect(sorting.some((sort) => index.hasSortRanks(sort.id))).toBe(false);
	});
});
