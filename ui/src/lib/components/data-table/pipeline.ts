import type { FirstRows } from './first-rows';
import { compareKeys, sortByRank } from './ranks';
import type { RowIndex } from './row-index';
import type { ColumnSort, ExpandedState, Pagination } from './types';

const identities = new WeakMap<object, readonly number[]>();

/** Every row in its own order, one list per set of rows. */
export function identityOrder<T>(index: RowIndex<T>): readonly number[] {
	let order = identities.get(index);
	if (!order) {
		const rows = new Array<number>(index.size);
		for (let row = 0; row < rows.length; row++) rows[row] = row;
		order = rows;
		identities.set(index, order);
	}
	return order;
}

/**
 * Every row, in sort order; ties keep the rows' own order. Sorting all rows before
 * filtering lets a filter change keep the order without sorting again. Each pass is a
 * stable counting sort by one column's ranks, least significant column first.
 */
export function sortRows<T>(index: RowIndex<T>, sorting: readonly ColumnSort[]): readonly number[] {
	const active = sorting.filter((sort) => index.column(sort.id));
	let order = identityOrder(index);
	for (let k = active.length - 1; k >= 0; k--) {
		order = sortByRank(order, index.sortRanks(active[k].id), active[k].desc);
	}
	return order;
}

export interface GroupNode {
	/** Unique among all groups: the path of column and value from the top. */
	id: string;
	columnId: string;
	key: string;
	/** A row of the group, for showing the group's value. */
	firstRow: number;
	depth: number;
	/** The group's rows in display order. */
	rows: number[];
	children: GroupNode[] | null;
}

function groupLevel<T>(
	index: RowIndex<T>,
	rows: readonly number[],
	grouping: readonly string[],
	depth: number,
	parentId: string,
	descending: ReadonlySet<string>
): GroupNode[] {
	const columnId = grouping[depth];
	const { codes, values } = index.groupCode(columnId);
	// Counted first, so each group's list is made at its size instead of growing row by row.
	const sizes = new Int32Array(values.length);
	for (let i = 0; i < rows.length; i++) sizes[codes[rows[i]]]++;
	const buckets: number[][] = [];
	for (let code = 0; code < values.length; code++) buckets.push(new Array<number>(sizes[code]));
	const filled = new Int32Array(values.length);
	for (let i = 0; i < rows.length; i++) {
		const row = rows[i];
		const code = codes[row];
		buckets[code][filled[code]++] = row;
	}
	const sign = descending.has(columnId) ? -1 : 1;
	const present: number[] = [];
	for (let code = 0; code < buckets.length; code++) if (sizes[code] > 0) present.push(code);
	const lower = (code: number) => values[code].toLowerCase();
	present.sort((a, b) => sign * compareKeys(lower(a), lower(b)));
	return present.map((code) => {
		const key = values[code];
		const members = buckets[code];
		const id = `${parentId}${columnId}:${key}>`;
		const last = depth + 1 >= grouping.length;
		return {
			id,
			columnId,
			key,
			firstRow: members[0],
			depth,
			rows: members,
			children: last ? null : groupLevel(index, members, grouping, depth + 1, id, descending)
		};
	});
}

/** Groups the rows by each grouping column in turn; groups are ordered by their value. */
export function groupRows<T>(
	index: RowIndex<T>,
	rows: readonly number[],
	grouping: readonly string[],
	sorting: readonly ColumnSort[]
): GroupNode[] | null {
	const active = grouping.filter((id) => index.column(id));
	if (active.length === 0) return null;
	const descending = new Set(sorting.filter((sort) => sort.desc).map((sort) => sort.id));
	return groupLevel(index, rows, active, 0, '', descending);
}

/**
 * What the body shows, in order, without listing it: the total count for the pager and
 * the slice for one page. In a slice a number ≥ 0 is a row and −(g + 1) is `groups[g]`.
 */
export interface FlatRows {
	total: number;
	slice(start: number, count: number): PageSlice;
}

export interface PageSlice {
	entries: readonly number[];
	groups: readonly GroupNode[];
}

export function isExpanded(expanded: ExpandedState, groupId: string): boolean {
	return expanded.all !== expanded.toggled.has(groupId);
}

/** How many body rows each group takes with the current expansion, its own row included. */
function spans(groups: readonly GroupNode[], expanded: ExpandedState): Map<GroupNode, number> {
	const sizes = new Map<GroupNode, number>();
	const measure = (node: GroupNode): number => {
		let size = 1;
		if (isExpanded(expanded, node.id)) {
			size += node.children ? node.children.reduce((sum, child) => sum + measure(child), 0) : node.rows.length;
		}
		sizes.set(node, size);
		return size;
	};
	for (const node of groups) measure(node);
	return sizes;
}

/**
 * The body as the pager and the page see it. Rows (and each group's rows) are in display
 * order, unless `firstRows` is given: then they are in any order and the page puts the
 * ones it shows in order itself.
 */
export function flattenRows(
	rows: readonly number[],
	groups: readonly GroupNode[] | null,
	expanded: ExpandedState,
	firstRows: FirstRows = (ordered) => ordered
): FlatRows {
	if (!groups) {
		return {
			total: rows.length,
			slice: (start, count) => ({ entries: firstRows(rows, start + count).slice(start, start + count), groups: [] })
		};
	}
	const sizes = spans(groups, expanded);
	const total = groups.reduce((sum, node) => sum + (sizes.get(node) ?? 0), 0);
	// Walks only the groups before and on the page: a page costs its own size, not the table's.
	// A page that starts inside a group repeats that group's heading (and its parents') on top,
	// beyond the page size, so that no record stands under no heading.
	const slice = (start: number, count: number): PageSlice => {
		const entries: number[] = [];
		const list: GroupNode[] = [];
		let repeated = 0;
		let skip = start;
		const counted = () => entries.length - repeated;
		const heading = (node: GroupNode) => {
			list.push(node);
			entries.push(-list.length);
		};
		const visit = (nodes: readonly GroupNode[]) => {
			for (const node of nodes) {
				if (counted() >= count) return;
				const size = sizes.get(node) ?? 0;
				if (skip >= size) {
					skip -= size;
					continue;
				}
				if (skip > 0) {
					skip -= 1;
					heading(node);
					repeated += 1;
				} else heading(node);
				if (!isExpanded(expanded, node.id)) continue;
				if (node.children) {
					visit(node.children);
					continue;
				}
				const first = skip;
				skip = 0;
				const shown = firstRows(node.rows, first + count - counted());
				for (let i = first; i < shown.length && counted() < count; i++) entries.push(shown[i]);
			}
		};
		visit(groups);
		return { entries, groups: list };
	};
	return { total, slice };
}

/** Every group id, for turning "all expanded" into an explicit set. */
export function allGroupIds(groups: readonly GroupNode[] | null): string[] {
	const ids: string[] = [];
	const visit = (nodes: readonly GroupNode[]) => {
		for (const node of nodes) {
			ids.push(node.id);
			if (node.children) visit(node.children);
		}
	};
	if (groups) visit(groups);
	return ids;
}

export function toggleExpanded(expanded: ExpandedState, groupId: string): ExpandedState {
	const toggled = new Set(expanded.toggled);
	if (toggled.has(groupId)) toggled.delete(groupId);
	else toggled.add(groupId);
	return { all: expanded.all, toggled };
}

/** Every row in display order (all groups open), for export. */
export function displayOrder(rows: readonly number[], groups: readonly GroupNode[] | null): number[] {
	if (!groups) return rows.slice();
	const order: number[] = [];
	const visit = (nodes: readonly GroupNode[]) => {
		for (const node of nodes) {
			if (node.children) visit(node.children);
			else for (const row of node.rows) order.push(row);
		}
	};
	visit(groups);
	return order;
}

export function pageCount(total: number, pageSize: number): number {
	return Math.max(1, Math.ceil(total / pageSize));
}

/** The page index actually shown: a stored page past the end shows the last page. */
export function shownPageIndex(total: number, pagination: Pagination): number {
	return Math.min(Math.max(0, pagination.pageIndex), pageCount(total, pagination.pageSize) - 1);
}

export function pageEntries(flat: FlatRows, pagination: Pagination): PageSlice {
	const page = shownPageIndex(flat.total, pagination);
	return flat.slice(page * pagination.pageSize, pagination.pageSize);
}
