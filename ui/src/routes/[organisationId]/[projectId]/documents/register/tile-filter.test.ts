import { describe, expect, it } from 'vitest';
import type { RegisterRow } from '$lib/components/documents/types';
import { DataTableState } from '$lib/components/data-table/table-state.svelte';
import { groupTiles, TILE_COLUMNS, TILE_SEARCH_COLUMN } from './tile-filter';

function row(id: string, fields: Partial<RegisterRow>): RegisterRow {
	return { id, documentNumber: '', documentName: '', fileName: '', revision: '', status: '', discipline: '', type: '', dateModified: '', dateCreated: '', revisionDate: null, ...fields };
}

describe('tile search and grouping', () => {
	function tiles(rows: RegisterRow[]) {
		const table = new DataTableState<RegisterRow>(() => ({ rows, columns: TILE_COLUMNS, searchColumn: TILE_SEARCH_COLUMN, getRowId: (r) => r.id }), {
			address: { read: () => new URLSearchParams(), write: () => {} }
		});
		return { table, ids: () => table.exportRecords().map((r) => r.id) };
	}

	it('searches file name, title and number without regard to case, never across two of them', () => {
		const { table, ids } = tiles([
			row('a', { fileName: 'plan.pdf', documentName: 'Ground Floor', documentNumber: 'A-101' }),
			row('b', { fileName: 'roof.pdf', documentName: 'Roof', documentNumber: 'S-201' })
		]);
		const found = (text: string) => {
			table.setSearch(text);
			return ids();
		};
		expect([found('PLAN'), found('floor'), found('a-10'), found(''), found('roof'), found('pdfground')]).toEqual([['a'], ['a'], ['a'], ['a', 'b'], ['b'], []]);
	});

	it('keeps tiles whose values are all ticked filters, a date range counting its whole end day', () => {
		const { table, ids } = tiles([
			row('a', { status: 'Approved', dateModified: '2024-03-01T09:00:00Z' }),
			row('b', { status: 'For Review', dateModified: '2024-03-05T23:30:00Z' }),
			row('c', { status: 'Approved', dateModified: '2024-03-06T00:30:00Z' })
		]);
		table.setFilter('status', { kind: 'values', values: ['Approved'] });
		expect(ids()).toEqual(['a', 'c']);
		table.setFilter('status', undefined);
		table.setFilter('dateModified', { kind: 'dates', from: '2024-03-01T00:00:00.000Z', to: '2024-03-05T23:59:59.999Z' });
		expect(ids()).toEqual(['a', 'b']);
		table.setFilter('status', { kind: 'values', values: ['Approved'] });
		expect(ids()).toEqual(['a']);
	});

	it('offers every filterable register column but not its hidden search column', () => {
		const offered = TILE_COLUMNS.filter((column) => column.enableColumnFilter !== false).map((column) => column.id);
		expect(offered).toEqual(['documentNumber', 'documentName', 'revision', 'status', 'discipline', 'organisation', 'dateModified', 'revisionDate', 'type', 'size']);
	});

	it('orders groups by key and puts empty values under No Value', () => {
		const groups = groupTiles([row('a', { discipline: 'Structural' }), row('b', { discipline: '' }), row('c', { discipline: 'Architecture' }), row('d', { discipline: 'Structural' })], 'discipline');
		expect(groups.map((group) => [group.key, group.rows.map((r) => r.id)])).toEqual([
			['Architecture', ['c']],
			['No Value', ['b']],
			['Structural', ['a', 'd']]
		]);
	});
});
