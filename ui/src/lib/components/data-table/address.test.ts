import { describe, expect, it } from 'vitest';
import {
	readAddress,
	rejoinValues,
	showReset,
	withoutTableParams,
	writeFilters,
	writePagination
} from './address';

const columns = ['status', 'size', 'dateModified', 'documentName'];
const numeric = (id: string) => id === 'size';

describe('reading the address', () => {
	it.each([
		['filter_status=Approved,For Review', 'status', { kind: 'values', values: ['Approved', 'For Review'] }],
		['filter_size=10,2048', 'size', { kind: 'range', min: 10, max: 2048 }],
		// A numeric column needs exactly two parts to be a range.
		['filter_size=10,20,30', 'size', { kind: 'values', values: ['10', '20', '30'] }],
		['filter_size=10', 'size', { kind: 'values', values: ['10'] }],
		[
			'filter_dateModified=2025-01-01T00:00:00.000Z,2025-01-31T23:59:59.999Z',
			'dateModified',
			{ kind: 'dates', from: '2025-01-01T00:00:00.000Z', to: '2025-01-31T23:59:59.999Z' }
		]
	])('%s', (query, id, expected) => {
		expect(readAddress(new URLSearchParams(query), columns, numeric).filters.get(id)).toEqual(expected);
	});

	it('ignores filters of unknown columns and empty values', () => {
		const state = readAddress(new URLSearchParams('filter_nope=x&filter_status='), columns, numeric);
		expect(state.filters.size).toBe(0);
	});

	it.each([
		['page=2&size=10', { pageIndex: 1, pageSize: 10 }],
		['', { pageIndex: 0, pageSize: 20 }],
		['page=0&size=7', { pageIndex: 0, pageSize: 20 }],
		['page=abc&size=1000000', { pageIndex: 0, pageSize: 20 }]
	])('pagination from "%s"', (query, expected) => {
		expect(readAddress(new URLSearchParams(query), columns, numeric).pagination).toEqual(expected);
	});
});

describe('writing the address', () => {
	it('rewrites every filter_ parameter from the filter list and keeps other parameters', () => {
		const before = new URLSearchParams('filter_status=Old&success=saved&filter_type=Drawing');
		const after = writeFilters(
			before,
			new Map([
				['status', { kind: 'values', values: ['Approved', 'Draft'] }],
				['size', { kind: 'range', min: 1, max: 5 }],
				['documentName', { kind: 'text', text: 'roof' }]
			])
		);
		expect(after.toString()).toBe('success=saved&filter_status=Approved%2CDraft&filter_size=1%2C5');
	});

	it('writes 1-based pages and removes only the table parameters on reset', () => {
		const params = writePagination(new URLSearchParams('userId=7'), { pageIndex: 2, pageSize: 30 });
		expect(params.toString()).toBe('userId=7&page=3&size=30');
		params.set('search', 'x');
		params.set('filter_status', 'A');
		expect(withoutTableParams(params).toString()).toBe('userId=7');
	});
});

describe('Reset visibility', () => {
	const fresh = {
		filterCount: 0,
		sortCount: 0,
		groupCount: 0,
		pagination: { pageIndex: 0, pageSize: 20 },
		addressHasParams: false
	};
	it.each([
		['a fresh table', {}, false],
		['a filter', { filterCount: 1 }, true],
		['a sort', { sortCount: 1 }, true],
		['a grouping', { groupCount: 1 }, true],
		['an address parameter', { addressHasParams: true }, true],
		['a later page', { pagination: { pageIndex: 1, pageSize: 20 } }, true],
		['another page size', { pagination: { pageIndex: 0, pageSize: 10 } }, true]
	])('%s', (_, change, shown) => {
		expect(showReset({ ...fresh, ...change })).toBe(shown);
	});
});

describe('values holding commas', () => {
	it.each([
		[['Smith', ' Jones Pty', 'Acme'], ['Smith, Jones Pty', 'Acme']],
		[['Acme', 'Smith', ' Jones Pty'], ['Acme', 'Smith, Jones Pty']],
		[['Unknown', 'Acme'], ['Unknown', 'Acme']]
	])('%j → %j', (parts, expected) => {
		expect(rejoinValues(parts, new Set(['Smith, Jones Pty', 'Acme', 'Smith']))).toEqual(expected);
	});
});
