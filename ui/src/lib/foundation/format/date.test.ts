import { describe, expect, test } from 'vitest';
import { formatDate, formatDateWith } from './date';
import { formatMoney } from './money';

// Vitest runs with TZ unset; fix the zone so "local time" is known.
process.env.TZ = 'Australia/Sydney';

describe('formatDate', () => {
	test.each([
		[1, 'st'], [21, 'st'], [31, 'st'],
		[2, 'nd'], [22, 'nd'],
		[3, 'rd'], [23, 'rd'],
		[4, 'th'], [11, 'th'], [12, 'th'], [13, 'th'], [20, 'th'], [24, 'th'], [30, 'th']
	])('ordinal day %i takes "%s"', (day, suffix) => {
		expect(formatDate(new Date(2025, 0, day), 'ordinal')).toBe(`${day}${suffix} Jan 2025`);
	});

	test('a text with a blank is read as UTC and shown in local time', () => {
		// 23:30 UTC on 1 March is 10:30 on 2 March in Sydney (UTC+11).
		expect(formatDate('2025-03-01 23:30:00', 'medium')).toBe('Mar 2, 2025');
		expect(formatDateWith('2025-03-01 23:30:00', { hour: 'numeric', minute: '2-digit' })).toBe('10:30 AM');
	});

	test('the same text with "T" and no zone is read as local time', () => {
		expect(formatDate('2025-03-01T23:30:00', 'medium')).toBe('Mar 1, 2025');
	});

	test.each([
		['full', 'Saturday, March 1, 2025'],
		['long', 'March 1, 2025'],
		['medium', 'Mar 1, 2025'],
		['short', '3/1/25']
	] as const)('style %s', (style, expected) => {
		expect(formatDate(new Date(2025, 2, 1), style)).toBe(expected);
	});

	test.each([
		[null, ''],
		['', ''],
		[undefined, ''],
		['not a date', 'Invalid Date'],
		['2025-13-45 99:00:00', 'Invalid Date']
	])('%s gives "%s" and never throws', (value, expected) => {
		expect(formatDate(value)).toBe(expected);
		expect(formatDate(value, 'ordinal')).toBe(expected);
	});
});

describe('formatMoney', () => {
	test.each([
		[1234.5, 'AUD', '$1,234.50'],
		[-12, 'AUD', '-$12.00'],
		[1000, 'USD', 'USD 1,000.00'],
		[null, 'AUD', '$0.00']
	])('%s %s is %s', (amount, currency, expected) => {
		expect(formatMoney(amount, currency).replace(/\u00a0/g, ' ')).toBe(expected);
	});
});
