import type { DataTableColumn } from './types';

/** The selection column's id; it is pinned to the left and never exported. */
export const SELECT_COLUMN = 'select';
const NON_DATA_COLUMNS = new Set([SELECT_COLUMN, 'actions']);

/** Columns whose values are dates, numbers or pictures get no free-text filter under the header. */
const NO_TEXT_FILTER = new Set([
	'dateModified',
	'revisionDate',
	'size',
	'dateCreated',
	'logoUrl',
	'memberCount'
]);

export const DATE_RANGE_COLUMNS = new Set(['dateModified', 'revisionDate', 'dateCreated']);

export function readValue<T>(column: DataTableColumn<T>, record: T): unknown {
	if (column.accessor) return column.accessor(record);
	return (record as Record<string, unknown>)[column.id];
}

/** "documentNumber" → "Document Number". */
export function splitId(id: string): string {
	const words = id.replace(/([a-z0-9])([A-Z])/g, '$1 $2').split(/[\s_-]+/);
	return words
		.filter(Boolean)
		.map((word) => word[0].toUpperCase() + word.slice(1))
		.join(' ');
}

/** The name of a column in the filter and grouping menus. */
export function columnName<T>(column: DataTableColumn<T>): string {
	const header = column.header;
	if (typeof header === 'string') return header;
	if (header && typeof header === 'object') return header.label;
	return column.meta?.label ?? splitId(column.id);
}

/** The name of a column in the column-visibility menu. */
export function visibilityName<T>(column: DataTableColumn<T>): string {
	return column.id === 'dateCreated' ? 'Date' : columnName(column);
}

export function isSortable<T>(column: DataTableColumn<T>): boolean {
	const header = column.header;
	return typeof header === 'object' && header !== null && header.sortable === true;
}

export function isDataColumn<T>(column: DataTableColumn<T>): boolean {
	return !NON_DATA_COLUMNS.has(column.id);
}

export function isFilterable<T>(column: DataTableColumn<T>): boolean {
	return isDataColumn(column) && column.enableColumnFilter !== false;
}

export function hasTextFilter<T>(column: DataTableColumn<T>): boolean {
	return isFilterable(column) && !NO_TEXT_FILTER.has(column.id);
}

export function isHideable<T>(column: DataTableColumn<T>): boolean {
	return isDataColumn(column) && column.enableHiding !== false;
}

export function isGroupable<T>(column: DataTableColumn<T>): boolean {
	return isDataColumn(column) && column.enableGrouping !== false;
}

export type FilterKind = 'range' | 'dates' | 'values';

/**
 * How "Add Filter" filters a column: dates by range, a column whose first row holds a
 * number by a numeric range, anything else by a list of its values.
 */
export function filterKind<T>(column: DataTableColumn<T>, rows: readonly T[]): FilterKind {
	if (DATE_RANGE_COLUMNS.has(column.id)) return 'dates';
	if (rows.length > 0 && typeof readValue(column, rows[0]) === 'number') return 'range';
	return 'values';
}
