import { describe, expect, it } from 'vitest';
import { dateRangeText } from '$lib/components/data-table/display';
import { dayRange, rangeDay } from '$lib/components/data-table/filters';
import { addressRange, filtersRange, inboxRangeQuery } from './inbox-range';

// A zone far from UTC, so that a day read in UTC would show as a shift.
process.env.TZ = 'Australia/Sydney';

const query = (text: string) => Object.fromEntries(new URLSearchParams(text.slice(1)));

describe('inbox date range', () => {
	it('keeps calendar days in the address and reads them back unchanged', () => {
		const range = dayRange('2026-03-05', '2026-03-06');
		expect(range).toEqual({ from: '2026-03-05', to: '2026-03-06' });
		expect(addressRange(new URLSearchParams('filter_dateCreated=2026-03-05,2026-03-06&page=2'))).toEqual(['2026-03-05', '2026-03-06']);
		expect(rangeDay('2026-03-05')).toBe('2026-03-05');
		expect(dateRangeText(range.from, range.to)).toBe('2026-03-05 – 2026-03-06');
	});

	it('asks the backend for the whole local days, from first to last instant', () => {
		// Sydney is UTC+11 in March: the 5th starts at 13:00 UTC on the 4th.
		expect(query(inboxRangeQuery(['2026-03-05', '2026-03-05']))).toEqual({
			dateFrom: '2026-03-04T13:00:00.000Z',
			dateTo: '2026-03-05T12:59:59.999Z'
		});
		// Across the end of daylight saving (5 April 2026) each end keeps its own offset.
		expect(query(inboxRangeQuery(['2026-04-01', '2026-04-30']))).toEqual({
			dateFrom: '2026-03-31T13:00:00.000Z',
			dateTo: '2026-04-30T13:59:59.999Z'
		});
		expect(inboxRangeQuery(null)).toBe('');
	});

	it('reads addresses that still carry date-times by their local days', () => {
		const old = addressRange(new URLSearchParams('filter_dateCreated=2026-03-04T13:00:00.000Z,2026-03-05T12:59:59.999Z'));
		expect(old && old.map(rangeDay)).toEqual(['2026-03-05', '2026-03-05']);
		expect(query(inboxRangeQuery(old))).toEqual({ dateFrom: '2026-03-04T13:00:00.000Z', dateTo: '2026-03-05T12:59:59.999Z' });
	});

	it.each([
		['filter_dateCreated=2026-03-05', null],
		['filter_dateCreated=2026-03-05,someday', null],
		['filter_dateCreated=2026-02-30,2026-03-01', null],
		['filter_status=Open', null]
	])('ignores %s', (text, expected) => {
		expect(addressRange(new URLSearchParams(text))).toEqual(expected);
	});

	it('finds the range among the reported filters', () => {
		expect(filtersRange([{ id: 'status', value: ['Open'] }, { id: 'dateCreated', value: ['2026-03-01', '2026-03-02'] }])).toEqual(['2026-03-01', '2026-03-02']);
		expect(filtersRange([{ id: 'status', value: ['Open'] }])).toBeNull();
	});
});
