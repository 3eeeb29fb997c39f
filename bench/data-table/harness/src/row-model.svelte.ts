// The table's own row model (filters, sort, grouping, the page's entries) driven without the
// component: the same state class the table uses, over the same rows and columns, so the
// benchmark can tell the table's computation apart from the engine's rendering of the page.
import { DataTableState } from '$lib/components/data-table/table-state.svelte';
import { isSortable } from '$lib/components/data-table/columns';
import type { DataTableColumn, FilterValue } from '$lib/components/data-table/types';

const approved = (): FilterValue => ({ kind: 'values', values: ['Approved'] });
const SEARCH_TEXTS = ['1', '12', '123', '1234', '123', '12'];

export type RowModelSteps = Record<'search' | 'sort' | 'filterOn' | 'filterOff', (reps: number) => number[]>;

export function rowModel<T extends { id: string }>(
	rows: readonly T[],
	columns: DataTableColumn<T>[],
	searchColumn: string
): RowModelSteps {
	const table = new DataTableState<T>(() => ({ rows, columns, searchColumn, getRowId: (row) => row.id }), {
		address: { read: () => new URLSearchParams(), write: () => {} },
		defaultSorting: [{ id: 'documentNumber', desc: false }],
		defaultGrouping: ['discipline'],
		defaultExpanded: true
	});
	// What the table prepares while the page is idle after the rows show.
	table.index.lowerText(searchColumn);
	for (const column of columns.filter(isSortable)) table.index.sortRanks(column.id);
	void table.page.entries;

	/** Milliseconds from the state change to the page's entries worked out. */
	function time(change: () => void): number {
		const start = performance.now();
		change();
		void table.page.entries;
		return performance.now() - start;
	}

	/** Times the status filter going from `from` to `to`, starting from `from` each time. */
	function toggleStatusFilter(
		reps: number,
		from: (() => FilterValue) | undefined,
		to: (() => FilterValue) | undefined
	): number[] {
		const times: number[] = [];
		for (let i = 0; i < reps; i++) {
			table.setFilter('status', from?.());
			void table.page.entries;
			times.push(time(() => table.setFilter('status', to?.())));
		}
		table.setFilter('status', undefined);
		return times;
	}

	return {
		search: (reps) => {
			const times: number[] = [];
			for (let i = 0; i < reps; i++) times.push(time(() => table.setSearch(SEARCH_TEXTS[i % SEARCH_TEXTS.length])));
			table.setSearch('');
			return times;
		},
		sort: (reps) => {
			const times: number[] = [];
			for (let i = 0; i < reps; i++) {
				times.push(time(() => table.toggleSort('documentName')));
				// The third toggle removes the sort: not a sort, so not timed.
				if (i % 2 === 1) table.toggleSort('documentName');
			}
			table.toggleSort('documentNumber');
			return times;
		},
		filterOn: (reps) => toggleStatusFilter(reps, undefined, approved),
		filterOff: (reps) => toggleStatusFilter(reps, approved, undefined)
	};
}
