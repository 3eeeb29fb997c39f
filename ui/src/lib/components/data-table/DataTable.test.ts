import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import DataTable from './DataTable.svelte';
import { docColumns, docs, memoryAddress, type Doc } from './test-fixtures';

function renderTable(props: Record<string, unknown> = {}) {
	return render(DataTable<Doc>, {
		rows: docs,
		columns: docColumns,
		searchColumn: 'documentName',
		selectable: true,
		address: memoryAddress(),
		path: '/o/p/documents/register',
		...props
	});
}

const bodyRows = () => screen.getAllByRole('row').filter((row) => row.closest('tbody'));

afterEach(cleanup);

describe('row clicks', () => {
	it('toggles selection in the select cell and opens the record elsewhere', async () => {
		const onRowClick = vi.fn();
		const onSelectionChange = vi.fn();
		renderTable({ onRowClick, onSelectionChange });
		const first = bodyRows()[0];
		await fireEvent.click(within(first).getByRole('checkbox', { name: 'Select row' }).closest('td')!);
		expect(onRowClick).not.toHaveBeenCalled();
		expect(onSelectionChange).toHaveBeenLastCalledWith([docs[0]]);
		expect(screen.getByText('1 of 4 row(s) selected.')).toBeTruthy();
		await fireEvent.click(within(first).getByText('Roof plan'));
		expect(onRowClick).toHaveBeenCalledWith(docs[0]);
	});

	it('toggles a group on a click of its row and selects it from its box', async () => {
		const onRowClick = vi.fn();
		renderTable({ onRowClick, defaultGrouping: ['discipline'], defaultExpanded: true });
		const civil = bodyRows().find((row) => row.textContent?.includes('Civil'))!;
		expect(civil.textContent).toContain('(2)');
		const before = bodyRows().length;
		await fireEvent.click(civil);
		expect(bodyRows()).toHaveLength(before - 2);
		expect(onRowClick).not.toHaveBeenCalled();
		const box = within(civil).getByRole('checkbox', { name: 'Select group' }) as HTMLInputElement;
		await fireEvent.click(box.closest('td')!);
		expect(box.checked).toBe(true);
		expect(screen.getByText('2 of 4 row(s) selected.')).toBeTruthy();
	});
});

describe('rows given anew', () => {
	it('drops selected rows that the new rows no longer hold, and reports the selection', async () => {
		const onSelectionChange = vi.fn();
		const view = renderTable({ onSelectionChange });
		for (const row of bodyRows().slice(0, 2)) await fireEvent.click(within(row).getByRole('checkbox', { name: 'Select row' }));
		expect(onSelectionChange).toHaveBeenLastCalledWith([docs[0], docs[1]]);
		const calls = onSelectionChange.mock.calls.length;
		await view.rerender({ rows: docs.filter((doc) => doc !== docs[0]) });
		await waitFor(() => expect(onSelectionChange).toHaveBeenLastCalledWith([docs[1]]));
		expect(screen.getByText('1 of 3 row(s) selected.')).toBeTruthy();
		await view.rerender({ rows: [...docs.slice(1)] });
		expect(onSelectionChange).toHaveBeenCalledTimes(calls + 1);
	});
});

describe('rows that change kind', () => {
	// Collapsing a group moves the rows below it up: positions that showed a record now show a
	// group and the other way round, and each must behave as what it now shows.
	it('shows and handles each position as the group or record it now holds', async () => {
		const onRowClick = vi.fn();
		const columns = docColumns.map((column) =>
			column.id === 'size'
				? { ...column, aggregate: (records: Doc[]) => `sum ${records.reduce((n, r) => n + (r.size ?? 0), 0)}` }
				: column
		);
		renderTable({ onRowClick, columns, defaultGrouping: ['discipline'], defaultExpanded: true });
		const shape = () =>
			bodyRows().map((row) => {
				const kind = row.hasAttribute('data-group-row') ? 'group' : 'row';
				const box = within(row).getByRole('checkbox').getAttribute('aria-label');
				const cells = [...(row as HTMLTableRowElement).cells].map((cell) => cell.textContent?.replace(/\s+/g, ' ').trim());
				return `${kind} ${box}: ${cells.join('|')}`;
			});
		const expanded = shape();
		expect(expanded).toEqual([
			'group Select group: |No Value (1)|||sum 500|',
			'row Select row: |D-4|Stair, east|Draft|500|Ada',
			'group Select group: |Architectural (1)|||sum 0|',
			'row Select row: |D-1|Level 1|For Review||',
			'group Select group: |Civil (2)|||sum 2058|',
			'row Select row: |D-3|Roof plan|Approved|2048|Ada',
			'row Select row: |D-2|Roof detail|Approved|10|Ben'
		]);

		await fireEvent.click(bodyRows()[0]);
		expect(shape()).toEqual([expanded[0], expanded[2], expanded[3], expanded[4], expanded[5], expanded[6]]);
		const [, architectural, level1] = bodyRows();
		expect(within(architectural).getByRole('button', { name: 'Collapse group Architectural' })).toBeTruthy();
		expect(within(level1).queryByRole('button')).toBeNull();
		expect(level1.tabIndex).toBe(0);
		expect(architectural.hasAttribute('tabindex')).toBe(false);
		await fireEvent.keyDown(level1, { key: 'Enter' });
		expect(onRowClick).toHaveBeenLastCalledWith(docs[1]);
		// A click on the group's heading folds that group instead of opening a record.
		await fireEvent.click(within(architectural).getByText(/Architectural/));
		expect(onRowClick).toHaveBeenCalledOnce();
		expect(shape()).toEqual([expanded[0], expanded[2], expanded[4], expanded[5], expanded[6]]);

		await fireEvent.click(bodyRows()[1]);
		await fireEvent.click(bodyRows()[0]);
		expect(shape()).toEqual(expanded);
		await fireEvent.click(within(bodyRows()[1]).getByText('Stair, east'));
		expect(onRowClick).toHaveBeenLastCalledWith(docs[3]);
	});
});

describe('bulk actions', () => {
	it('confirms a destructive action, runs it on the selection, clears it and reloads', async () => {
		const run = vi.fn();
		const onReload = vi.fn();
		renderTable({
			onReload,
			bulkActions: {
				'documents-register': [
					{ label: 'Delete', destructive: true, confirmText: 'Delete {count} document{s}?', run }
				],
				'documents-temp': [{ label: 'Register Document', run }]
			}
		});
		expect(screen.queryByRole('toolbar', { name: 'Selected rows' })).toBeNull();
		for (const row of bodyRows().slice(0, 2)) {
			await fireEvent.click(within(row).getByRole('checkbox').closest('td')!);
		}
		const bar = screen.getByRole('toolbar', { name: 'Selected rows' });
		expect(within(bar).queryByText('Register Document')).toBeNull();
		expect(within(bar).getByRole('button', { name: 'Delete' }).title).toBe('Delete');
		await fireEvent.click(within(bar).getByRole('button', { name: 'Delete' }));
		expect(await screen.findByText('Are you absolutely sure?')).toBeTruthy();
		expect(screen.getByText('Delete 2 documents?')).toBeTruthy();
		expect(run).not.toHaveBeenCalled();
		await fireEvent.click(screen.getByRole('button', { name: 'Continue' }));
		await waitFor(() => expect(onReload).toHaveBeenCalledOnce());
		expect(run).toHaveBeenCalledWith([docs[0], docs[1]]);
		expect(screen.getByText('0 of 4 row(s) selected.')).toBeTruthy();
	});
});

describe('empty states', () => {
	it.each([
		[{ rows: [] }, 'No results.'],
		[{ address: memoryAddress('search=nothing-matches') }, 'No results match your search criteria.'],
		[{ searchFirstMode: true }, 'Search to find users']
	])('%o shows "%s"', (props, text) => {
		renderTable(props);
		expect(screen.getByText(text)).toBeTruthy();
	});
});
