import { readValue } from './columns';
import { timeOf } from '$lib/foundation/format/date';
import { displayText, displayValues, joinedText } from './display';
import { encodeEach, encodeTexts, rankKeys, type Codes, type Ranks, type SortKey } from './ranks';
import type { DataTableColumn } from './types';

export type { SortKey } from './ranks';

function recordSortKey<T>(column: DataTableColumn<T>, record: T): SortKey {
	const value = column.sortValue ? column.sortValue(record) : readValue(column, record);
	if (value === null || value === undefined || value === '') return null;
	if (typeof value === 'number') return value;
	return displayText(value).toLowerCase();
}

/**
 * Read-only view of the page's rows with per-column caches, built lazily and once per
 * set of rows. Every interaction works on row indices into `rows`; records are never copied.
 */
export class RowIndex<T> {
	readonly rows: readonly T[];
	private readonly columns: ReadonlyMap<string, DataTableColumn<T>>;
	private readonly getRowId: (record: T, index: number) => string;
	private allIds: string[] | undefined;
	private positions: Map<string, number> | undefined;
	private readonly lowerTexts = new Map<string, string[]>();
	private readonly valueLists = new Map<string, string[][]>();
	private readonly times = new Map<string, number[]>();
	private readonly ranks = new Map<string, Ranks>();
	private readonly groupCodes = new Map<string, Codes>();
	private readonly valueCodes = new Map<string, Codes>();

	constructor(
		rows: readonly T[],
		columns: readonly DataTableColumn<T>[],
		getRowId: (record: T, index: number) => string
	) {
		this.rows = rows;
		this.columns = new Map(columns.map((column) => [column.id, column]));
		this.getRowId = getRowId;
	}

	/**
	 * Every row's id. Worked out on first use, not with the index: a first page with
	 * nothing selected needs none of them.
	 */
	get ids(): readonly string[] {
		if (!this.allIds) this.allIds = this.rows.map((record, row) => this.getRowId(record, row));
		return this.allIds;
	}

	get size(): number {
		return this.rows.length;
	}

	column(id: string): DataTableColumn<T> | undefined {
		return this.columns.get(id);
	}

	positionOf(id: string): number | undefined {
		if (!this.positions) {
			const positions = new Map<string, number>();
			this.ids.forEach((rowId, row) => positions.set(rowId, row));
			this.positions = positions;
		}
		return this.positions.get(id);
	}

	value(columnId: string, row: number): unknown {
		const column = this.columns.get(columnId);
		return column ? readValue(column, this.rows[row]) : undefined;
	}

	/** Lower-cased display text per row, for free-text filters. */
	lowerText(columnId: string): string[] {
		return this.cached(this.lowerTexts, columnId, (column, record) =>
			joinedText(column, record, ' ').toLowerCase()
		);
	}

	/** Display values per row, for value-list filters and their counts. */
	valueList(columnId: string): string[][] {
		return this.cached(this.valueLists, columnId, (column, record) => displayValues(column, record));
	}

	/** Every display value the column holds. */
	distinctValues(columnId: string): Set<string> {
		return new Set(this.valueList(columnId).flat());
	}

	/**
	 * Comparable key per row: numbers stay numbers, everything else compares as lower-case
	 * text. Not kept: the ranks made from it are all later sorts need.
	 */
	sortKey(columnId: string): SortKey[] {
		return this.computed(columnId, recordSortKey);
	}

	/** One row's sort key, read when asked: for a page needed before the column's ranks. */
	sortKeyOf(columnId: string): (row: number) => SortKey {
		const column = this.columns.get(columnId);
		return (row) => (column ? recordSortKey(column, this.rows[row]) : null);
	}

	/** The column's sort order, worked out on its first sort and reused by every later one. */
	sortRanks(columnId: string): Ranks {
		return this.once(this.ranks, columnId, () => rankKeys(this.sortKey(columnId)));
	}

	hasSortRanks(columnId: string): boolean {
		return this.ranks.has(columnId);
	}

	/** The group each row falls in, as a number standing for `groupKey`. */
	groupCode(columnId: string): Codes {
		return this.once(this.groupCodes, columnId, () => {
			const column = this.columns.get(columnId);
			const rows = this.rows;
			return column
				? encodeEach(rows.length, (row) => joinedText(column, rows[row], ', '))
				: { codes: new Int32Array(0), values: [] };
		});
	}

	/** Each row's single display value as a number; −1 where a row holds several or none. */
	valueCode(columnId: string): Codes {
		return this.once(this.valueCodes, columnId, () => {
			const lists = this.valueList(columnId);
			const single = encodeTexts(lists.map((values) => (values.length === 1 ? values[0] : '')));
			lists.forEach((values, row) => {
				if (values.length !== 1) single.codes[row] = -1;
			});
			return single;
		});
	}

	/** Milliseconds since the epoch per row (NaN when the row has no readable date). */
	time(columnId: string): number[] {
		return this.cached(this.times, columnId, (column, record) => {
			const value = readValue(column, record);
			return timeOf(value);
		});
	}

	private once<V>(cache: Map<string, V>, columnId: string, compute: () => V): V {
		let value = cache.get(columnId);
		if (value === undefined) {
			value = compute();
			cache.set(columnId, value);
		}
		return value;
	}

	private computed<V>(columnId: string, compute: (column: DataTableColumn<T>, record: T) => V): V[] {
		const column = this.columns.get(columnId);
		return column ? this.rows.map((record) => compute(column, record)) : [];
	}

	private cached<V>(
		cache: Map<string, V[]>,
		columnId: string,
		compute: (column: DataTableColumn<T>, record: T) => V
	): V[] {
		return this.once(cache, columnId, () => this.computed(columnId, compute));
	}
}
