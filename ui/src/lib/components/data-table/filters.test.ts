import { describe, expect, it } from 'vitest';
import { dayRange, filterRows, numberBounds, valueCounts, type FilterPass } from './filters';
import { RowIndex } from './row-index';
import type { DataTableColumn, FilterState, FilterValue } from './types';

interface Row {
	id: string;
	revisionDate: string | null;
	size: number | null;
	author: { firstName: string; lastName: string } | { name: string } | null;
	tags: { label: string }[];
}

const rows: Row[] = [
	{ id: '1', revisionDate: '2025-03-01T09:00:00', size: 5, author: { name: 'Ridge' }, tags: [{ label: 'A' }, { label: 'B' }] },
	{ id: '2', revisionDate: '2025-03-10T23:30:00', size: 50, author: { firstName: 'Ada', lastName: 'Byrne' }, tags: [{ label: 'B' }] },
	{ id: '3', revisionDate: '2025-03-11T00:00:00', size: null, author: null, tags: [] }
];

const columns: DataTableColumn<Row>[] = [
	{ id: 'revisionDate' },
	{ id: 'size' },
	{ id: 'author' },
	{ id: 'tags', meta: { isMultiValue: true, getDisplayValues: (row) => row.tags.map((tag) => tag.label) } }
];

const index = new RowIndex(rows, columns, (row) => row.id);
const all = [0, 1, 2];
const passing = (id: string, filter: FilterValue) =>
	filterRows(index, all, new Map([[id, filter]])).map((row) => rows[row].id);

describe('filters', () => {
	it('includes the whole end day of a date range', () => {
		expect(passing('revisionDate', { kind: 'dates', ...dayRange('2025-03-01', '2025-03-10') })).toEqual(['1', '2']);
	});

	it('keeps numbers within a range, both ends included, and drops missing ones', () => {
		expect(passing('size', { kind: 'range', min: 5, max: 50 })).toEqual(['1', '2']);
		expect(numberBounds(index, 'size')).toEqual([5, 50]);
		expect(numberBounds(new RowIndex([], columns, (row) => row.id), 'size')).toEqual([0, 100]);
	});

	it('lists object values by name or first and last name, and each value of a multi-value column', () => {
		expect(valueCounts(index, 'author')).toEqual([
			{ value: 'Ada Byrne', count: 1 },
			{ value: 'Ridge', count: 1 }
		]);
		expect(valueCounts(index, 'tags')).toEqual([
			{ value: 'A', count: 1 },
			{ value: 'B', count: 2 }
		]);
		expect(passing('tags', { kind: 'values', values: ['A'] })).toEqual(['1']);
		// Row 2 holds one value, row 1 several, row 3 none: each kind of row is matched its own way.
		expect(passing('tags', { kind: 'values', values: ['B'] })).toEqual(['1', '2']);
		expect(passing('tags', { kind: 'values', values: ['C'] })).toEqual([]);
		expect(passing('author', { kind: 'values', values: ['Ada Byrne'] })).toEqual(['2']);
	});
});

describe('filtering from the last result', () => {
	interface Doc {
		id: string;
		name: string;
		status: string;
	}
	const names = ['Roof plan', 'Roof detail', 'Level 1', 'Lift core', 'Stair', 'roofing notes', 'Plant room'];
	const docs: Doc[] = names.map((name, i) => ({ id: String(i), name, status: i % 2 ? 'Approved' : 'Draft' }));
	const docIndex = new RowIndex(docs, [{ id: 'name' }, { id: 'status' }], (doc) => doc.id);
	const order = [6, 5, 4, 3, 2, 1, 0];
	const text = (value: string): FilterValue => ({ kind: 'text', text: value });
	const approved: FilterValue = { kind: 'values', values: ['Approved'] };

	// Typing on, typing back, a filter added and removed, a text that does not contain the last.
	const steps: FilterState[] = [
		new Map([['name', text('r')]]),
		new Map([['name', text('Ro')]]),
		new Map([['name', text('roo')]]),
		new Map([['name', text('roo')], ['status', approved]]),
		new Map([['name', text('roo')]]),
		new Map([['name', text('r')]]),
		new Map([['name', text('ri')]]),
		new Map([['status', approved]]),
		new Map<string, FilterValue>()
	];

	it('gives at every step what filtering all rows gives', () => {
		let previous: FilterPass | undefined;
		for (const filters of steps) {
			const rows = filterRows(docIndex, order, filters, previous);
			expect(rows).toEqual(filterRows(docIndex, order, filters));
			previous = { order, filters, rows };
		}
	});

	it('ignores a last result taken from another order', () => {
		const filters = new Map([['name', text('roof')]]);
		const other = [0, 1, 2, 3, 4, 5, 6];
		const previous = { order: other, filters: new Map([['name', text('r')]]), rows: [0] };
		expect(filterRows(docIndex, order, filters, previous)).toEqual([5, 1, 0]);
	});
});
