import { compareKeys, type SortKey } from './ranks';
import type { RowIndex } from './row-index';
import type { ColumnSort } from './types';

/** Rows in display order up to at least `wanted` of them (all when there are fewer). */
export type FirstRows = (rows: readonly number[], wanted: number) => readonly number[];

/** Past this many wanted rows, sorting all of them costs less than keeping the first ones. */
const FEW_WANTED = 256;

/** A row's sort key: one value, or one per sort column when sorted by several. */
type Key = SortKey | SortKey[];

function keyReader<T>(index: RowIndex<T>, active: readonly ColumnSort[]) {
	const readers = active.map((sort) => index.sortKeyOf(sort.id));
	const signs = active.map((sort) => (sort.desc ? -1 : 1));
	if (readers.length === 1) {
		const [read] = readers;
		const [sign] = signs;
		return { keyOf: read as (row: number) => Key, compare: (a: Key, b: Key) => sign * compareKeys(a as SortKey, b as SortKey) };
	}
	const keyOf = (row: number): Key => readers.map((read) => read(row));
	const compare = (a: Key, b: Key) => {
		const left = a as SortKey[];
		const right = b as SortKey[];
		for (let i = 0; i < signs.length; i++) {
			const result = compareKeys(left[i], right[i]);
			if (result !== 0) return signs[i] * result;
		}
		return 0;
	};
	return { keyOf, compare };
}

/**
 * The first rows in the order the full sort gives (each sort in turn, then the rows' own
 * order), without sorting them all: a page needs twenty rows, not the order of a hundred
 * thousand. Each row's key is read only when the row is looked at.
 */
export function firstRowsInOrder<T>(index: RowIndex<T>, sorting: readonly ColumnSort[]): FirstRows {
	const active = sorting.filter((sort) => index.column(sort.id));
	const { keyOf, compare } = keyReader(index, active);
	const before = (keyA: Key, rowA: number, keyB: Key, rowB: number) => compare(keyA, keyB) || rowA - rowB;
	return (rows, wanted) => {
		if (active.length === 0) return rows;
		const size = Math.min(wanted, rows.length);
		if (size <= 0) return [];
		if (size > FEW_WANTED) {
			const keys = new Map(rows.map((row) => [row, keyOf(row)]));
			return rows.slice().sort((a, b) => before(keys.get(a)!, a, keys.get(b)!, b));
		}
		// The `size` first seen so far, in order; a row after the last of them is passed by.
		const first: number[] = [];
		const firstKeys: Key[] = [];
		for (let i = 0; i < rows.length; i++) {
			const row = rows[i];
			const key = keyOf(row);
			if (first.length === size && before(key, row, firstKeys[size - 1], first[size - 1]) >= 0) continue;
			let low = 0;
			let high = first.length;
			while (low < high) {
				const middle = (low + high) >> 1;
				if (before(firstKeys[middle], first[middle], key, row) <= 0) low = middle + 1;
				else high = middle;
			}
			first.splice(low, 0, row);
			firstKeys.splice(low, 0, key);
			if (first.length > size) {
				first.pop();
				firstKeys.pop();
			}
		}
		return first;
	};
}
