import type { RowIndex } from './row-index';

/** Selected row ids in the order they were selected. */
export type Selection = ReadonlySet<string>;

export type CheckState = 'all' | 'none' | 'some';

/** Whether the row is selected; with nothing selected no row id is needed. */
export function isSelected<T>(index: RowIndex<T>, row: number, selection: Selection): boolean {
	return selection.size > 0 && selection.has(index.ids[row]);
}

/** Whether all, none or some of the rows are selected: the state of a group's or page's box. */
export function checkState<T>(
	index: RowIndex<T>,
	rows: readonly number[],
	selection: Selection
): CheckState {
	if (selection.size === 0 || rows.length === 0) return 'none';
	let chosen = 0;
	for (const row of rows) if (selection.has(index.ids[row])) chosen++;
	if (chosen === 0) return 'none';
	return chosen === rows.length ? 'all' : 'some';
}

/** Attaches a check state to its box: "some" shows as the mixed state, which has no attribute. */
export function mixedBox(state: CheckState) {
	return (box: HTMLInputElement) => {
		box.indeterminate = state === 'some';
	};
}

/** Selects all the rows unless all are selected already, in which case it clears them. */
export function toggleRows<T>(
	index: RowIndex<T>,
	rows: readonly number[],
	selection: Selection
): Selection {
	const select = checkState(index, rows, selection) !== 'all';
	const next = new Set(selection);
	for (const row of rows) {
		if (select) next.add(index.ids[row]);
		else next.delete(index.ids[row]);
	}
	return next;
}

/** Adds the id when absent, removes it when present. */
export function toggleRow(id: string, selection: Selection): Selection {
	const next = new Set(selection);
	if (next.has(id)) next.delete(id);
	else next.add(id);
	return next;
}

export function countSelected<T>(
	index: RowIndex<T>,
	rows: readonly number[],
	selection: Selection
): number {
	if (selection.size === 0) return 0;
	let count = 0;
	for (const row of rows) if (selection.has(index.ids[row])) count++;
	return count;
}

/** The records of the selected rows still present, in selection order. */
/** The selection less the ids the rows no longer hold; the same set when none left. */
export function keptSelection<T>(index: RowIndex<T>, selection: Selection): Selection {
	const kept = [...selection].filter((id) => index.positionOf(id) !== undefined);
	return kept.length < selection.size ? new Set(kept) : selection;
}

export function selectedRecords<T>(index: RowIndex<T>, selection: Selection): T[] {
	const records: T[] = [];
	for (const id of selection) {
		const row = index.positionOf(id);
		if (row !== undefined) records.push(index.rows[row]);
	}
	return records;
}

/** The selection in the map shape pages receive: row id → true. */
export function selectionMap(selection: Selection): Record<string, boolean> {
	return Object.fromEntries([...selection].map((id) => [id, true]));
}
