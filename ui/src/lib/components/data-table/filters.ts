import { isDateOnly, parseDateOnly, toDateOnly } from '$lib/foundation/format/date';
import type { RowIndex } from './row-index';
import type { ColumnFilter, FilterState, FilterValue } from './types';

type RowTest = (row: number) => boolean;

function textTest<T>(index: RowIndex<T>, columnId: string, text: string): RowTest {
	const needle = text.toLowerCase();
	const texts = index.lowerText(columnId);
	return (row) => texts[row].includes(needle);
}

function valuesTest<T>(index: RowIndex<T>, columnId: string, values: string[]): RowTest {
	const chosen = new Set(values);
	const lists = index.valueList(columnId);
	// Most rows hold one value: a lookup by its number spares a set lookup per value.
	const { codes, values: texts } = index.valueCode(columnId);
	const accepted = new Uint8Array(texts.length);
	texts.forEach((text, code) => {
		if (chosen.has(text)) accepted[code] = 1;
	});
	return (row) => {
		const code = codes[row];
		return code >= 0 ? accepted[code] === 1 : lists[row].some((value) => chosen.has(value));
	};
}

function rangeTest<T>(index: RowIndex<T>, columnId: string, min: number, max: number): RowTest {
	return (row) => {
		const value = index.value(columnId, row);
		return typeof value === 'number' && value >= min && value <= max;
	};
}

function datesTest<T>(index: RowIndex<T>, columnId: string, from: string, to: string): RowTest {
	const { start, end } = rangeTimes(from, to);
	const times = index.time(columnId);
	return (row) => times[row] >= start && times[row] <= end;
}

function rowTest<T>(index: RowIndex<T>, columnId: string, filter: FilterValue): RowTest {
	switch (filter.kind) {
		case 'text':
			return textTest(index, columnId, filter.text);
		case 'values':
			return valuesTest(index, columnId, filter.values);
		case 'range':
			return rangeTest(index, columnId, filter.min, filter.max);
		case 'dates':
			return datesTest(index, columnId, filter.from, filter.to);
	}
}

/** One filtering of `order`: what it was given and what passed. */
export interface FilterPass {
	order: readonly number[];
	filters: FilterState;
	rows: readonly number[];
}

/**
 * Whether every row passing `next` passed `prev` too: each earlier filter stays as it was
 * or is a text that the new text contains (typing on), and filters may be added.
 */
function narrows(prev: FilterState, next: FilterState): boolean {
	for (const [columnId, before] of prev) {
		const after = next.get(columnId);
		if (after === before) continue;
		if (after?.kind !== 'text' || before.kind !== 'text') return false;
		if (!after.text.toLowerCase().includes(before.text.toLowerCase())) return false;
	}
	return true;
}

/**
 * The rows of `order` that pass every filter, in the same order. When `previous` filtered
 * the same order with filters these only narrow, its rows are all that need testing: each
 * further keystroke of a search looks at what the last one kept.
 */
export function filterRows<T>(
	index: RowIndex<T>,
	order: readonly number[],
	filters: FilterState,
	previous?: FilterPass
): readonly number[] {
	const tests: RowTest[] = [];
	for (const [columnId, filter] of filters) {
		if (index.column(columnId)) tests.push(rowTest(index, columnId, filter));
	}
	if (tests.length === 0) return order;
	const narrowed = previous && previous.order === order && narrows(previous.filters, filters);
	const source = narrowed ? previous.rows : order;
	if (tests.length === 1) return source.filter(tests[0]);
	return source.filter((row) => tests.every((test) => test(row)));
}

/** A filter that no longer restricts anything is removed rather than kept empty. */
export function isEmptyFilter(filter: FilterValue): boolean {
	if (filter.kind === 'text') return filter.text === '';
	if (filter.kind === 'values') return filter.values.length === 0;
	if (filter.kind === 'dates') return !filter.from || !filter.to;
	return false;
}

/** Returns a new filter state with one column's filter set, or removed when empty. */
export function withFilter(
	filters: FilterState,
	columnId: string,
	filter: FilterValue | undefined
): FilterState {
	const next = new Map(filters);
	if (!filter || isEmptyFilter(filter)) next.delete(columnId);
	else next.set(columnId, filter);
	return next;
}

export function toggleValue(
	filters: FilterState,
	columnId: string,
	value: string
): FilterState {
	const current = filters.get(columnId);
	const values = current?.kind === 'values' ? current.values : [];
	const next = values.includes(value) ? values.filter((v) => v !== value) : [...values, value];
	return withFilter(filters, columnId, { kind: 'values', values: next });
}

/** The filter list in the shape pages receive. */
export function filterList(filters: FilterState): ColumnFilter[] {
	return [...filters].map(([id, filter]) => {
		switch (filter.kind) {
			case 'text':
				return { id, value: filter.text };
			case 'values':
				return { id, value: [...filter.values] };
			case 'range':
				return { id, value: [filter.min, filter.max] };
			case 'dates':
				return { id, value: [filter.from, filter.to] };
		}
	});
}

export interface ValueCount {
	value: string;
	count: number;
}

/** Distinct display values of a column across all rows, with how many rows hold each. */
export function valueCounts<T>(index: RowIndex<T>, columnId: string): ValueCount[] {
	const counts = new Map<string, number>();
	for (const values of index.valueList(columnId)) {
		for (const value of new Set(values)) {
			if (value !== '') counts.set(value, (counts.get(value) ?? 0) + 1);
		}
	}
	return [...counts]
		.map(([value, count]) => ({ value, count }))
		.sort((a, b) => a.value.localeCompare(b.value));
}

/** Smallest and largest number in a column; 0 and 100 when it holds none. */
export function numberBounds<T>(index: RowIndex<T>, columnId: string): [number, number] {
	let min = Infinity;
	let max = -Infinity;
	for (let row = 0; row < index.size; row++) {
		const value = index.value(columnId, row);
		if (typeof value !== 'number' || Number.isNaN(value)) continue;
		if (value < min) min = value;
		if (value > max) max = value;
	}
	return min === Infinity ? [0, 100] : [min, max];
}

/**
 * A date range as the table keeps it and the address carries it: the two calendar days, so a
 * link opened in another time zone names the same days.
 */
export function dayRange(fromDay: string, toDay: string): { from: string; to: string } {
	return { from: fromDay, to: toDay };
}

/**
 * The instants a range covers: from the first moment of its first day to the last moment of its
 * last day, in the computer's own calendar. Ends written as date-times (addresses from before
 * ranges were kept as days) are taken as they are.
 */
export function rangeTimes(from: string, to: string): { start: number; end: number } {
	const start = isDateOnly(from) ? (parseDateOnly(from)?.getTime() ?? NaN) : new Date(from).getTime();
	let end = new Date(to).getTime();
	if (isDateOnly(to)) {
		const last = parseDateOnly(to);
		last?.setHours(23, 59, 59, 999);
		end = last?.getTime() ?? NaN;
	}
	return { start, end };
}

/** The calendar day one end of a range names, in the computer's own calendar. */
export function rangeDay(end: string): string | null {
	if (isDateOnly(end)) return parseDateOnly(end) ? end : null;
	const date = new Date(end);
	return Number.isNaN(date.getTime()) ? null : toDateOnly(date);
}
