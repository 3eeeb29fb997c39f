import { DATE_RANGE_COLUMNS } from './columns';
import type { FilterState, FilterValue, Pagination } from './types';

/** Reads and replaces the page address's query; one implementation per router. */
export interface AddressStore {
	read(): URLSearchParams;
	/** Replaces the current history entry; never adds one. */
	write(params: URLSearchParams): void;
}

/** Plain history API; keeps whatever state the router stored in the entry. */
export const historyAddress: AddressStore = {
	read: () => new URLSearchParams(window.location.search),
	write(params) {
		const query = params.toString();
		const url = `${window.location.pathname}${query ? `?${query}` : ''}${window.location.hash}`;
		window.history.replaceState(window.history.state, '', url);
	}
};

/** An address of the table's own, for tables in dialogs: the page's address stays as it is. */
export function memoryAddress(query = ''): AddressStore {
	let params = new URLSearchParams(query);
	return {
		read: () => new URLSearchParams(params),
		write(next) {
			params = new URLSearchParams(next);
		}
	};
}

export const PAGE_SIZES = [10, 20, 30, 40, 50] as const;
export const DEFAULT_PAGE_SIZE = 20;
const FILTER_PREFIX = 'filter_';

export function isTableParam(name: string): boolean {
	return name === 'search' || name === 'page' || name === 'size' || name.startsWith(FILTER_PREFIX);
}

export interface AddressState {
	search: string;
	filters: FilterState;
	pagination: Pagination;
}

function positiveInteger(text: string | null): number | undefined {
	if (text === null || !/^\d+$/.test(text)) return undefined;
	const value = Number(text);
	return value >= 1 ? value : undefined;
}

function readFilter(columnId: string, text: string, isNumeric: boolean): FilterValue | undefined {
	const parts = text.split(',');
	if (isNumeric && parts.length === 2) {
		const [min, max] = parts.map(Number);
		if (Number.isFinite(min) && Number.isFinite(max) && parts.every((p) => p.trim() !== '')) {
			return { kind: 'range', min, max };
		}
	}
	// A date range is written as two ISO date-times; read back as a list it would match nothing.
	if (DATE_RANGE_COLUMNS.has(columnId) && parts.length === 2 && parts.every(isIsoDate)) {
		return { kind: 'dates', from: parts[0], to: parts[1] };
	}
	const values = parts.filter((part) => part !== '');
	return values.length ? { kind: 'values', values } : undefined;
}

/**
 * Values are joined by commas, so a value that holds a comma comes back in pieces; this
 * puts back together the longest runs of pieces that form a value the column really has.
 */
export function rejoinValues(parts: readonly string[], known: ReadonlySet<string>): string[] {
	const values: string[] = [];
	for (let start = 0; start < parts.length; ) {
		let end = start + 1;
		for (let candidate = parts.length; candidate > start + 1; candidate--) {
			if (known.has(parts.slice(start, candidate).join(','))) {
				end = candidate;
				break;
			}
		}
		values.push(parts.slice(start, end).join(','));
		start = end;
	}
	return values;
}

/** The filters with every value list put back together against the column's real values. */
export function rejoinFilters(
	filters: FilterState,
	known: (columnId: string) => ReadonlySet<string>
): FilterState {
	const next = new Map<string, FilterValue>();
	for (const [columnId, filter] of filters) {
		const whole =
			filter.kind === 'values' && filter.values.length > 1
				? { kind: 'values' as const, values: rejoinValues(filter.values, known(columnId)) }
				: filter;
		next.set(columnId, whole);
	}
	return next;
}

function isIsoDate(text: string): boolean {
	return /^\d{4}-\d{2}-\d{2}/.test(text) && !Number.isNaN(new Date(text).getTime());
}

/**
 * The table's state as the address carries it. `isNumeric` says which columns filter by
 * a numeric range; `columnIds` limits filters to the page's columns.
 */
export function readAddress(
	params: URLSearchParams,
	columnIds: readonly string[],
	isNumeric: (columnId: string) => boolean
): AddressState {
	const filters = new Map<string, FilterValue>();
	for (const [name, text] of params) {
		if (!name.startsWith(FILTER_PREFIX)) continue;
		const columnId = name.slice(FILTER_PREFIX.length);
		if (!columnIds.includes(columnId)) continue;
		const filter = readFilter(columnId, text, isNumeric(columnId));
		if (filter) filters.set(columnId, filter);
	}
	const size = positiveInteger(params.get('size'));
	const page = positiveInteger(params.get('page'));
	return {
		search: params.get('search') ?? '',
		filters,
		pagination: {
			pageIndex: page ? page - 1 : 0,
			pageSize: size && (PAGE_SIZES as readonly number[]).includes(size) ? size : DEFAULT_PAGE_SIZE
		}
	};
}

function filterText(filter: FilterValue): string | undefined {
	switch (filter.kind) {
		case 'values':
			return filter.values.join(',');
		case 'range':
			return `${filter.min},${filter.max}`;
		case 'dates':
			return `${filter.from},${filter.to}`;
		case 'text':
			// Free text lives in `search`; the address has no form for other text filters.
			return undefined;
	}
}

/** Replaces every `filter_` parameter with the current filter list. */
export function writeFilters(params: URLSearchParams, filters: FilterState): URLSearchParams {
	const next = new URLSearchParams();
	for (const [name, value] of params) if (!name.startsWith(FILTER_PREFIX)) next.append(name, value);
	for (const [columnId, filter] of filters) {
		const text = filterText(filter);
		if (text !== undefined) next.set(`${FILTER_PREFIX}${columnId}`, text);
	}
	return next;
}

export function writeSearch(params: URLSearchParams, search: string): URLSearchParams {
	const next = new URLSearchParams(params);
	if (search) next.set('search', search);
	else next.delete('search');
	return next;
}

export function writePagination(params: URLSearchParams, pagination: Pagination): URLSearchParams {
	const next = new URLSearchParams(params);
	next.set('page', String(pagination.pageIndex + 1));
	next.set('size', String(pagination.pageSize));
	return next;
}

export function withoutTableParams(params: URLSearchParams): URLSearchParams {
	const next = new URLSearchParams();
	for (const [name, value] of params) if (!isTableParam(name)) next.append(name, value);
	return next;
}

export function hasTableParams(params: URLSearchParams): boolean {
	for (const name of params.keys()) if (isTableParam(name)) return true;
	return false;
}

export interface ResetInputs {
	filterCount: number;
	sortCount: number;
	groupCount: number;
	pagination: Pagination;
	addressHasParams: boolean;
}

/** "Reset" shows while anything differs from a fresh table. */
export function showReset(inputs: ResetInputs): boolean {
	return (
		inputs.filterCount > 0 ||
		inputs.sortCount > 0 ||
		inputs.groupCount > 0 ||
		inputs.addressHasParams ||
		inputs.pagination.pageIndex > 0 ||
		inputs.pagination.pageSize !== DEFAULT_PAGE_SIZE
	);
}
