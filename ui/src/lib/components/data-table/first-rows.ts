import { compareKeys, type SortKey } from './ranks';
import type { RowIndex } from './row-index';
import type { ColumnSort } from './types';

/** Rows in display order up to at least `wanted` of them (all when there are fewer). */
export type FirstRows = (rows: readonly number[], wanted: number) => readonly number[];

/** Past this many wanted rows, sorting all of them costs less than keeping the first ones. */
const FEW_WANTED = 256;

interface Keyed {
	row: number;
	keys: SortKey[];
}

/**
 * The first rows in the order the full sort gives (each sort in turn, then the rows' own
 * order), without sorting them all: a page needs twenty rows, not the order of a hundred
 * thousand. Each row's key is read only when the row is looked at.
 */
export function firstRowsInOrder<T>(index: RowIndex<T>, sorting: readonly ColumnSort[]): FirstRows {
	const active = sorting.filter((sort) => index.column(sort.id));
	const readers = active.map((sort) => index.sortKeyOf(sort.id));
	const signs = active.map((sort) => (sort.desc ? -1 : 1));
	const keysOf = (row: number) => readers.map((read) => read(row));
	const compare = (a: Keyed, b: Keyed) => {
		for (let i = 0; i < signs.length; i++) {
			const result = compareKeys(a.keys[i], b.keys[i]);
			if (result !== 0) return signs[i] * result;
		}
		return a.row - b.row;
	};
	return (rows, wanted) => {
		if (active.length === 0) return rows;
		const size = Math.min(wanted, rows.length);
		if (size <= 0) return [];
		if (size > FEW_WANTED) {
			const all = rows.map((row) => ({ row, keys: keysOf(row) }));
			return all.sort(compare).map((entry) => entry.row);
		}
		// The `size` first seen so far, in order; a row after the last of them is passed by.
		const first: Keyed[] = [];
		for (const row of rows) {
			const entry = { row, keys: keysOf(row) };
			if (first.length === size && compare(entry, first[size - 1]) >= 0) continue;
			let low = 0;
			let high = first.length;
			while (low < high) {
				const middle = (low + high) >> 1;
				if (compare(first[middle], entry) <= 0) low = middle + 1;
				else high = middle;
			}
			first.splice(low, 0, entry);
			if (first.length > size) first.pop();
		}
		return first.map((entry) => entry.row);
	};
}
