import {
	DEFAULT_PAGE_SIZE,
	hasTableParams,
	readAddress,
	rejoinFilters,
	showReset,
	withoutTableParams,
	writeFilters,
	writePagination,
	writeSearch,
	type AddressStore
} from './address';
import { SELECT_COLUMN, filterKind, isDataColumn, isSortable } from './columns';
import { afterPaint, runWhenIdle } from '$lib/foundation/idle';
import { TYPING_DELAY, debounce } from './debounce';
import { filterList, filterRows, withFilter, type FilterPass } from './filters';
import { firstRowsInOrder } from './first-rows';
import {
	displayOrder,
	flattenRows,
	groupRows,
	identityOrder,
	pageCount,
	pageEntries,
	shownPageIndex,
	sortRows,
	toggleExpanded,
	type FlatRows
} from './pipeline';
import { RowIndex } from './row-index';
import {
	countSelected,
	selectedRecords,
	selectionMap,
	keptSelection,
	toggleRow,
	type Selection
} from './selection';
import type {
	ColumnFilter,
	ColumnSort,
	DataTableColumn,
	ExpandedState,
	FilterState,
	FilterValue,
	Pagination
} from './types';

export interface TableInputs<T> {
	rows: readonly T[];
	columns: readonly DataTableColumn<T>[];
	searchColumn?: string;
	getRowId: (record: T, index: number) => string;
}

export interface TableOptions<T> {
	address: AddressStore;
	defaultSorting?: ColumnSort[];
	defaultGrouping?: string[];
	defaultExpanded?: boolean | Record<string, boolean>;
	onSearch?: (text: string) => void;
	onColumnFiltersChange?: (filters: ColumnFilter[]) => void;
	onRowSelectionChange?: (selection: Record<string, boolean>) => void;
	onSelectionChange?: (records: T[]) => void;
}

const NO_FILTERS: FilterState = new Map();
const NOTHING: ReadonlySet<string> = new Set();

function initialExpanded(expanded: TableOptions<unknown>['defaultExpanded']): ExpandedState {
	if (expanded === true) return { all: true, toggled: NOTHING };
	if (expanded && typeof expanded === 'object') {
		const open = Object.entries(expanded).filter(([, value]) => value);
		return { all: false, toggled: new Set(open.map(([id]) => id)) };
	}
	return { all: false, toggled: NOTHING };
}

/**
 * Everything the data table knows, as runes. Each stage of the row pipeline is its own
 * derived value, so an interaction recomputes only the stages after the state it changed:
 * sorting orders all rows, filters keep that order, grouping buckets what passed.
 */
export class DataTableState<T> {
	filters = $state.raw<FilterState>(NO_FILTERS);
	sorting = $state.raw<readonly ColumnSort[]>([]);
	grouping = $state.raw<readonly string[]>([]);
	pagination = $state.raw<Pagination>({ pageIndex: 0, pageSize: DEFAULT_PAGE_SIZE });
	hidden = $state.raw<ReadonlySet<string>>(NOTHING);
	selection = $state.raw<Selection>(NOTHING);
	expanded = $state.raw<ExpandedState>({ all: false, toggled: NOTHING });
	search = $state('');
	addressHasParams = $state(false);

	readonly index = $derived.by(() => {
		const { rows, columns, getRowId } = this.inputs();
		return new RowIndex(rows, columns, getRowId);
	});
	readonly sorted = $derived(sortRows(this.index, this.sorting));
	readonly filtered = $derived.by(() => {
		const pass = { order: this.sorted, filters: this.filters, rows: [] as readonly number[] };
		pass.rows = filterRows(this.index, pass.order, pass.filters, this.lastFilter);
		this.lastFilter = pass;
		return pass.rows;
	});
	readonly groups = $derived(groupRows(this.index, this.filtered, this.grouping, this.sorting));
	readonly flat = $derived(flattenRows(this.filtered, this.groups, this.expanded));

	/** Bumped once the full order of freshly given rows (or a newly sorted column) is known. */
	private orderSettled = $state(0);
	/** Whether the sort columns' orders are worked out, so sorting all rows is a counting pass. */
	private readonly orderKnown = $derived.by(() => {
		void this.orderSettled;
		const index = this.index;
		return this.sorting.every((sort) => !index.column(sort.id) || index.hasSortRanks(sort.id));
	});
	/**
	 * Until then the body is built from the rows in their own order, filtered and grouped
	 * (both keep no order), and the page puts in order only the rows it shows: the first
	 * page of rows just handed over costs a pass over them, not a sort of them all.
	 */
	private readonly unordered = $derived.by(() => {
		const rows = filterRows(this.index, identityOrder(this.index), this.filters);
		return { rows, groups: groupRows(this.index, rows, this.grouping, this.sorting) };
	});
	/** The body the page and the pager show. */
	readonly shown = $derived.by((): FlatRows => {
		if (this.orderKnown) return this.flat;
		this.settleOrderAfterPaint();
		const { rows, groups } = this.unordered;
		return flattenRows(rows, groups, this.expanded, firstRowsInOrder(this.index, this.sorting));
	});
	readonly page = $derived(pageEntries(this.shown, this.pagination));

	/** The last filtering, which the next one may start from (not state: only a shortcut). */
	private lastFilter: FilterPass | undefined;
	private readonly inputs: () => TableInputs<T>;
	private readonly options: TableOptions<T>;
	private readonly writeSearchLater = debounce((text: string) => {
		this.updateAddress((params) => writeSearch(params, text));
	}, TYPING_DELAY);

	constructor(inputs: () => TableInputs<T>, options: TableOptions<T>) {
		this.inputs = inputs;
		this.options = options;
		this.sorting = options.defaultSorting ?? [];
		this.grouping = options.defaultGrouping ?? [];
		this.expanded = initialExpanded(options.defaultExpanded);

	}

	get columns(): readonly DataTableColumn<T>[] {
		return this.inputs().columns;
	}

	get rows(): readonly T[] {
		return this.inputs().rows;
	}

	get pageIndex(): number {
		return shownPageIndex(this.shown.total, this.pagination);
	}

	get pageCount(): number {
		return pageCount(this.shown.total, this.pagination.pageSize);
	}

	/** How many rows pass the filters. */
	get filteredCount(): number {
		return this.orderKnown ? this.filtered.length : this.unordered.rows.length;
	}

	/** What a list shows when no row passes: every view of rows says the same. */
	get emptyText(): string {
		return this.filters.size > 0 ? 'No results match your search criteria.' : 'No results.';
	}

	/** Whether rows are grouped (by at least one column the table has). */
	get isGrouped(): boolean {
		const index = this.index;
		return this.grouping.some((id) => index.column(id));
	}

	get selectedCount(): number {
		if (this.selection.size === 0) return 0;
		return countSelected(this.index, this.orderKnown ? this.filtered : this.unordered.rows, this.selection);
	}

	get showReset(): boolean {
		return showReset({
			filterCount: this.filters.size,
			sortCount: this.sorting.length,
			groupCount: this.grouping.length,
			pagination: this.pagination,
			addressHasParams: this.addressHasParams
		});
	}

	/** Prepares the caches a first search or sort would build; returns what cancels it. */
	prepareWhenIdle(): () => void {
		const index = this.index;
		const { searchColumn } = this.inputs();
		const jobs = this.columns.filter(isSortable).map((column) => () => void index.sortRanks(column.id));
		if (searchColumn) jobs.unshift(() => void index.lowerText(searchColumn));
		return runWhenIdle(jobs);
	}

	/** Reads `search`, `filter_…`, `page` and `size` once, when the table first shows. */
	restoreFromAddress(): void {
		const params = this.options.address.read();
		const { rows, columns, searchColumn } = this.inputs();
		const numeric = (id: string) => {
			const column = columns.find((c) => c.id === id);
			return column ? filterKind(column, rows) === 'range' : false;
		};
		const state = readAddress(params, columns.map((column) => column.id), numeric);
		let filters = rejoinFilters(state.filters, (id) => this.index.distinctValues(id));
		if (state.search && searchColumn) {
			filters = withFilter(filters, searchColumn, { kind: 'text', text: state.search });
		}
		this.search = state.search;
		this.filters = filters;
		this.pagination = state.pagination;
		this.addressHasParams = hasTableParams(params);
		if (filters.size > 0) this.filtersChanged();
	}

	setSearch(text: string): void {
		const { searchColumn } = this.inputs();
		this.search = text;
		if (searchColumn) {
			this.applyFilters(withFilter(this.filters, searchColumn, { kind: 'text', text }));
		}
		this.options.onSearch?.(text);
		this.writeSearchLater(text);
	}

	/** Sets or clears one column's filter and rewrites the `filter_` parameters. */
	setFilter(columnId: string, filter: FilterValue | undefined): void {
		this.applyFilters(withFilter(this.filters, columnId, filter));
		this.updateAddress((params) => writeFilters(params, this.filters));
	}

	/** A per-column text filter; text lives only in the table, not in the address. */
	setTextFilter(columnId: string, text: string): void {
		this.applyFilters(withFilter(this.filters, columnId, { kind: 'text', text }));
		if (columnId === this.inputs().searchColumn) this.search = text;
	}

	toggleSort(columnId: string): void {
		const current = this.sorting.find((sort) => sort.id === columnId);
		if (!current) this.sorting = [{ id: columnId, desc: false }];
		else if (!current.desc) this.sorting = [{ id: columnId, desc: true }];
		else this.sorting = [];
	}

	sortDirection(columnId: string): 'ascending' | 'descending' | 'none' {
		const current = this.sorting.find((sort) => sort.id === columnId);
		if (!current) return 'none';
		return current.desc ? 'descending' : 'ascending';
	}

	toggleGrouping(columnId: string): void {
		this.grouping = this.grouping.includes(columnId)
			? this.grouping.filter((id) => id !== columnId)
			: [...this.grouping, columnId];
		this.expandAllIfDefault();
	}

	toggleHidden(columnId: string): void {
		this.hidden = toggleRow(columnId, this.hidden);
	}

	toggleGroup(groupId: string): void {
		this.expanded = toggleExpanded(this.expanded, groupId);
	}

	setPagination(pagination: Pagination): void {
		const { pageIndex, pageSize } = this.pagination;
		if (pagination.pageIndex === pageIndex && pagination.pageSize === pageSize) return;
		this.pagination = pagination;
		this.updateAddress((params) => writePagination(params, pagination));
	}

	goToPage(pageIndex: number): void {
		const last = this.pageCount - 1;
		this.setPagination({ ...this.pagination, pageIndex: Math.max(0, Math.min(last, pageIndex)) });
	}

	setPageSize(pageSize: number): void {
		this.setPagination({ pageIndex: 0, pageSize });
	}

	/**
	 * Rows that left the table (registered, deleted, moved elsewhere) leave the selection too,
	 * so the page's count of selected rows never names records it no longer has.
	 */
	dropVanishedSelection(): void {
		if (this.selection.size === 0) return;
		const kept = keptSelection(this.index, this.selection);
		if (kept !== this.selection) this.setSelection(kept);
	}

	setSelection(selection: Selection): void {
		this.selection = selection;
		this.options.onRowSelectionChange?.(selectionMap(selection));
		this.options.onSelectionChange?.(selectedRecords(this.index, selection));
	}

	selectedRecords(): T[] {
		return selectedRecords(this.index, this.selection);
	}

	/** Every filtered row in display order, across all pages. */
	exportRecords(): T[] {
		return displayOrder(this.filtered, this.groups).map((row) => this.index.rows[row]);
	}

	/** The columns export writes: what is shown, plus grouped columns, whose values are still data. */
	exportColumns(): DataTableColumn<T>[] {
		return this.columns.filter((column) => isDataColumn(column) && !this.hidden.has(column.id));
	}

	/** The columns the body shows: `select` first, grouped and hidden ones left out. */
	visibleColumns(selectable: boolean): DataTableColumn<T>[] {
		const shown = this.columns.filter(
			(column) =>
				column.id !== SELECT_COLUMN &&
				!this.hidden.has(column.id) &&
				!this.grouping.includes(column.id)
		);
		return selectable ? [{ id: SELECT_COLUMN, enableHiding: false }, ...shown] : shown;
	}

	reset(): void {
		this.writeSearchLater.cancel();
		this.search = '';
		this.filters = NO_FILTERS;
		this.sorting = [];
		this.grouping = [];
		this.hidden = NOTHING;
		this.pagination = { pageIndex: 0, pageSize: DEFAULT_PAGE_SIZE };
		this.expanded = { all: false, toggled: NOTHING };
		this.setSelection(NOTHING);
		this.options.onColumnFiltersChange?.([]);
		this.updateAddress(withoutTableParams);
	}

	private applyFilters(filters: FilterState): void {
		this.filters = filters;
		if (this.pagination.pageIndex !== 0) this.setPagination({ ...this.pagination, pageIndex: 0 });
		this.filtersChanged();
	}

	private filtersChanged(): void {
		this.options.onColumnFiltersChange?.(filterList(this.filters));
		this.expandAllIfDefault();
	}

	private expandAllIfDefault(): void {
		if (this.options.defaultExpanded === true) this.expanded = { all: true, toggled: NOTHING };
	}

	private pendingAddress: URLSearchParams | undefined;
	private settling = false;
	private destroyed = false;

	/** Drops writes still waiting: by then the address may already belong to another page. */
	destroy(): void {
		this.destroyed = true;
		this.writeSearchLater.cancel();
		this.pendingAddress = undefined;
	}

	// Once the page shows, the sort columns' orders are worked out and the body switches to
	// the full order (the same page, so nothing on screen changes).
	private settleOrderAfterPaint(): void {
		if (this.settling) return;
		this.settling = true;
		afterPaint(() => {
			this.settling = false;
			if (this.destroyed) return;
			const index = this.index;
			for (const sort of this.sorting) if (index.column(sort.id)) index.sortRanks(sort.id);
			this.orderSettled += 1;
		});
	}

	// The browser takes a few milliseconds per history write; writing after the change has
	// been painted keeps that off the interaction, and several changes in one go write once.
	private updateAddress(change: (params: URLSearchParams) => URLSearchParams): void {
		const params = change(this.pendingAddress ?? this.options.address.read());
		if (!this.pendingAddress) afterPaint(() => this.flushAddress());
		this.pendingAddress = params;
		this.addressHasParams = hasTableParams(params);
	}

	private flushAddress(): void {
		if (!this.pendingAddress) return;
		this.options.address.write(this.pendingAddress);
		this.pendingAddress = undefined;
	}
}
