import { afterEach, describe, expect, it, vi } from 'vitest';
import { filterKind } from './columns';
import { toCsv } from './export';
import { checkState, toggleRows } from './selection';
import { DataTableState, type TableOptions } from './table-state.svelte';
import { docColumns, docs, memoryAddress, type Doc } from './test-fixtures';

function manyDocs(count: number): Doc[] {
	return Array.from({ length: count }, (_, i) => ({
		id: `r${i}`,
		documentNumber: `N-${String(i).padStart(3, '0')}`,
		documentName: i % 3 === 0 ? `Roof ${i}` : `Wall ${i}`,
		status: ['Approved', 'For Review', 'Draft'][i % 3],
		discipline: ['Civil', 'Fire'][i % 2],
		size: i,
		author: null
	}));
}

function makeTable(rows: Doc[], options: Partial<TableOptions<Doc>> = {}) {
	const address = memoryAddress();
	const table = new DataTableState<Doc>(
		() => ({ rows, columns: docColumns, searchColumn: 'documentName', getRowId: (r) => r.id }),
		{ address, ...options }
	);
	return { table, address };
}

const numbers = (table: DataTableState<Doc>) =>
	table.page.entries.filter((entry) => entry >= 0).map((row) => table.index.rows[row].documentNumber);

afterEach(() => vi.useRealTimers());

describe('state from the address', () => {
	it('restores search, two chosen values of a text column, page 2 and ten rows a page', () => {
		const rows = manyDocs(90);
		const address = memoryAddress('search=roof&filter_status=Approved,For%20Review&page=2&size=10');
		const onColumnFiltersChange = vi.fn();
		const table = new DataTableState<Doc>(
			() => ({ rows, columns: docColumns, searchColumn: 'documentName', getRowId: (r) => r.id }),
			{ address, onColumnFiltersChange }
		);
		table.restoreFromAddress();
		expect(table.search).toBe('roof');
		expect(table.filters.get('status')).toEqual({ kind: 'values', values: ['Approved', 'For Review'] });
		expect(table.pagination).toEqual({ pageIndex: 1, pageSize: 10 });
		// "Roof" rows are every third row, all "Approved": 30 of them, so page 2 holds rows 10–19.
		expect(table.filtered).toHaveLength(30);
		expect(numbers(table)).toHaveLength(10);
		expect(numbers(table)[0]).toBe('N-030');
		expect(onColumnFiltersChange).toHaveBeenCalledWith([
			{ id: 'status', value: ['Approved', 'For Review'] },
			{ id: 'documentName', value: 'roof' }
		]);
	});

	it('puts back a chosen value that holds a comma', () => {
		const address = memoryAddress('filter_documentName=Stair, east,Level 1');
		const table = new DataTableState<Doc>(
			() => ({ rows: docs, columns: docColumns, getRowId: (r) => r.id }),
			{ address }
		);
		table.restoreFromAddress();
		expect(table.filtered.map((row) => docs[row].id)).toEqual(['b', 'd']);
	});

	it('treats a numeric column whose first row is empty as a value-list column', () => {
		const size = docColumns.find((column) => column.id === 'size')!;
		expect(filterKind(size, docs)).toBe('range');
		expect(filterKind(size, [docs[1], docs[0]])).toBe('values');
		expect(filterKind(size, [])).toBe('values');
	});
});

describe('search', () => {
	it('filters at once, reports the text, and writes the address 300 ms after the last keystroke', () => {
		vi.useFakeTimers();
		const onSearch = vi.fn();
		const { table, address } = makeTable(docs, { onSearch });
		table.setSearch('r');
		table.setSearch('ro');
		expect(table.filtered).toHaveLength(2);
		expect(onSearch).toHaveBeenLastCalledWith('ro');
		vi.advanceTimersByTime(299);
		expect(address.writes).toEqual([]);
		vi.advanceTimersByTime(1);
		vi.runOnlyPendingTimers();
		expect(address.writes).toEqual(['search=ro']);
		table.setSearch('');
		vi.advanceTimersByTime(300);
		vi.runOnlyPendingTimers();
		expect(address.writes.at(-1)).toBe('');
		expect(table.filters.size).toBe(0);
	});
});

describe('filters, sorting and pages', () => {
	it('returns to the first page when a filter changes and writes page and size', () => {
		vi.useFakeTimers();
		const { table, address } = makeTable(manyDocs(90));
		table.goToPage(3);
		vi.runAllTimers();
		expect(address.writes).toEqual(['page=4&size=20']);
		table.setFilter('status', { kind: 'values', values: ['Draft'] });
		expect(table.pageIndex).toBe(0);
		table.setPageSize(50);
		vi.runAllTimers();
		// Changes made together reach the address as one replacement.
		expect(address.writes).toEqual(['page=4&size=20', 'page=1&size=50&filter_status=Draft']);
	});

	it('cycles a sortable header through ascending, descending and none, missing values first', () => {
		const { table } = makeTable(docs);
		table.toggleSort('size');
		expect(table.sorted.map((row) => docs[row].id)).toEqual(['b', 'c', 'd', 'a']);
		table.toggleSort('size');
		expect(table.sorted.map((row) => docs[row].id)).toEqual(['a', 'd', 'c', 'b']);
		table.toggleSort('size');
		expect(table.sorting).toEqual([]);
	});

	it('matches chosen values of objects by name and of multi-value columns by any value', () => {
		const { table } = makeTable(docs);
		table.setFilter('author', { kind: 'values', values: ['Ada'] });
		expect(table.filtered.map((row) => docs[row].id)).toEqual(['a', 'd']);
	});

	it('exports the matching rows of every page, not just the shown one', () => {
		const rows = manyDocs(90);
		const { table } = makeTable(rows);
		table.setPageSize(10);
		table.setFilter('status', { kind: 'values', values: ['Draft'] });
		const lines = toCsv(table.exportColumns(), table.exportRecords()).split('\n');
		expect(lines[0]).toBe('documentNumber,documentName,status,discipline,size,author');
		expect(lines).toHaveLength(31);
		expect(lines.slice(1).every((line) => line.includes('"Draft"'))).toBe(true);
	});

	it('Reset clears everything and removes the table parameters', () => {
		vi.useFakeTimers();
		const { table, address } = makeTable(manyDocs(30), {
			defaultSorting: [{ id: 'documentNumber', desc: false }],
			defaultGrouping: ['discipline']
		});
		expect(table.showReset).toBe(true);
		table.setFilter('status', { kind: 'values', values: ['Draft'] });
		table.reset();
		vi.runAllTimers();
		expect([table.filters.size, table.sorting.length, table.grouping.length]).toEqual([0, 0, 0]);
		expect(address.writes.at(-1)).toBe('');
		expect(table.showReset).toBe(false);
	});
});

describe('groups', () => {
	it('orders groups by value, counts their rows and expands all again when filters change', () => {
		const { table } = makeTable(docs, { defaultGrouping: ['discipline'], defaultExpanded: true });
		expect(table.groups?.map((group) => [group.key, group.rows.length])).toEqual([
			['', 1],
			['Architectural', 1],
			['Civil', 2]
		]);
		const civil = table.groups![2];
		table.toggleGroup(civil.id);
		expect(table.flat.total).toBe(5);
		table.setFilter('status', { kind: 'values', values: ['Approved', 'Draft'] });
		expect(table.flat.total).toBe(5); // two groups, three rows, all open again
	});

	it('selects a group when none or some are selected, and clears it when all are', () => {
		const { table } = makeTable(docs, { defaultGrouping: ['discipline'] });
		const civil = table.groups![2].rows;
		expect(checkState(table.index, civil, new Set())).toBe('none');
		const some = new Set(['a']);
		expect(checkState(table.index, civil, some)).toBe('some');
		const all = toggleRows(table.index, civil, some);
		expect([...all]).toEqual(['a', 'c']);
		expect(checkState(table.index, civil, all)).toBe('all');
		expect(toggleRows(table.index, civil, all).size).toBe(0);
	});
});

describe('rows just handed over', () => {
	it('shows the first page before sorting them all, then takes on the full order after the paint', () => {
		vi.useFakeTimers();
		const rows = manyDocs(90).reverse();
		const { table } = makeTable(rows, {
			defaultSorting: [{ id: 'documentNumber', desc: false }],
			defaultGrouping: ['discipline'],
			defaultExpanded: true
		});
		const firstPage = ['N-000', 'N-002', 'N-004'];
		expect(numbers(table).slice(0, 3)).toEqual(firstPage);
		expect([table.filteredCount, table.pageCount]).toEqual([90, 5]);
		// The sort column's order is left for after the first paint.
		expect(table.index.hasSortRanks('documentNumber')).toBe(false);
		table.goToPage(2);
		const thirdPage = numbers(table);
		vi.runAllTimers();
		expect(table.index.hasSortRanks('documentNumber')).toBe(true);
		expect(numbers(table)).toEqual(thirdPage);
		table.goToPage(0);
		expect(numbers(table).slice(0, 3)).toEqual(firstPage);
		expect(table.exportRecords().map((row) => row.documentNumber).slice(0, 3)).toEqual(firstPage);
	});
});
