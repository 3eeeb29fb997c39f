import type { Snippet } from 'svelte';
import type { AddressStore } from './address';
import type { BulkActionSetKey } from './bulk-actions';

/** A header that sorts its column when clicked. */
export interface SortableHeader {
	label: string;
	sortable: true;
}

export interface CellContext<T> {
	record: T;
	value: unknown;
	meta: TableMeta | undefined;
}

export interface GroupCellContext<T> {
	records: T[];
	meta: TableMeta | undefined;
}

export interface ColumnMeta<T> {
	/** Name used in menus when the header is not text. */
	label?: string;
	/** The column holds several values per row; filters and value lists use `getDisplayValues`. */
	isMultiValue?: boolean;
	getDisplayValues?: (record: T) => string[];
}

export interface DataTableColumn<T> {
	id: string;
	/** Text, a sortable header, or a snippet for anything else (a check box, an icon). */
	header?: string | SortableHeader | Snippet;
	/** Reads the cell's value; by default the record's field named by `id`. */
	accessor?: (record: T) => unknown;
	/** Renders the cell; by default the value's display text. */
	cell?: Snippet<[CellContext<T>]>;
	/** Text shown in a group row for this column, e.g. the sum of a size column. */
	aggregate?: (records: T[]) => string;
	/** Key used for sorting when it differs from the value (e.g. a person sorted by name). */
	sortValue?: (record: T) => string | number | null | undefined;
	enableHiding?: boolean;
	enableColumnFilter?: boolean;
	enableGrouping?: boolean;
	/** Fixed width in pixels. */
	size?: number;
	meta?: ColumnMeta<T>;
}

export interface TableMeta {
	/** Rows whose record has `isOlderRevision` get a muted background. */
	showAllRevisions?: boolean;
	[key: string]: unknown;
}

export interface ColumnSort {
	id: string;
	desc: boolean;
}

/** The value of one column's filter, tagged by kind. */
export type FilterValue =
	| { kind: 'text'; text: string }
	| { kind: 'values'; values: string[] }
	| { kind: 'range'; min: number; max: number }
	| { kind: 'dates'; from: string; to: string };

export type FilterState = ReadonlyMap<string, FilterValue>;

/** A filter as reported to the page: a text, a list of chosen values, a range or two calendar days (YYYY-MM-DD). */
export interface ColumnFilter {
	id: string;
	value: string | string[] | [number, number] | [string, string];
}

export interface Pagination {
	pageIndex: number;
	pageSize: number;
}

/** Group ids that differ from `all`: with `all` true they are collapsed, otherwise expanded. */
export interface ExpandedState {
	all: boolean;
	toggled: ReadonlySet<string>;
}

export interface BulkAction<T> {
	/** Label; `{count}`, `{s}` and `{a|b}` are filled with the number of selected rows. */
	label: string;
	/** Destructive actions are confirmed first; `confirmText` is the count-aware description. */
	destructive?: boolean;
	confirmText?: string;
	confirmLabel?: string;
	/**
	 * Runs the action on the selected records (in selection order). Returning `false`
	 * reports failure: the selection stays and nothing reloads.
	 */
	run: (records: T[]) => void | boolean | Promise<void | boolean>;
}

export interface DataTableProps<T> {
	/** The page's records, loaded in full. Pass a `$state.raw` array: a deep proxy slows every read. */
	rows: readonly T[];
	columns: readonly DataTableColumn<T>[];
	searchColumn?: string;
	selectable?: boolean;
	defaultSorting?: ColumnSort[];
	defaultGrouping?: string[];
	defaultExpanded?: boolean | Record<string, boolean>;
	searchFirstMode?: boolean;
	showSearchFirstComponent?: boolean;
	inDialog?: boolean;
	showFooter?: boolean;
	meta?: TableMeta;
	getRowId?: (record: T, index: number) => string;
	/** Where the table keeps its state in the address; the plain history API by default. */
	address?: AddressStore;
	/** The path that chooses the bulk actions; the current path by default. */
	path?: string;
	/** The page's bulk actions, per set; the set matching the path is offered. */
	bulkActions?: Partial<Record<BulkActionSetKey, readonly BulkAction<T>[]>>;
	/** Reloads the page data after a bulk action succeeded. */
	onReload?: () => void | Promise<void>;
	onRowClick?: (record: T) => void;
	onSearch?: (text: string) => void;
	onColumnFiltersChange?: (filters: ColumnFilter[]) => void;
	onRowSelectionChange?: (selection: Record<string, boolean>) => void;
	onSelectionChange?: (records: T[]) => void;
}
