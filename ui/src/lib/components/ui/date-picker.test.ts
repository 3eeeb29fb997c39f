// The picker's days are calendar days: the same in every zone, across month and year ends and
// across a change of daylight saving time. Each zone loads the module afresh.
import { describe, expect, it, vi } from 'vitest';

const ZONES = ['America/Los_Angeles', 'Australia/Sydney', 'Pacific/Kiritimati', 'UTC'];

describe.each(ZONES)('in %s', (zone) => {
	async function load() {
		process.env.TZ = zone;
		vi.resetModules();
		return import('./date-picker');
	}

	it.each([
		// [today (local), days ahead, expected day]
		['2026-03-07T23:30', 1, '2026-03-08'], // the night daylight saving starts in the US
		['2026-04-04T23:30', 1, '2026-04-05'], // and ends in Sydney
		['2026-01-31T08:00', 30, '2026-03-02'],
		['2026-12-31T23:59', 1, '2027-01-01'],
		['2026-10-03T00:00', 90, '2027-01-01'],
		['2026-06-15T12:00', 0, '2026-06-15'],
		['2028-02-28T10:00', 1, '2028-02-29']
	])('a preset from %s %i days ahead is %s', async (now, days, expected) => {
		const { presetDay } = await load();
		expect(presetDay(days, new Date(now))).toBe(expected);
	});

	it('keeps the stored day through the calendar and back', async () => {
		const { calendarDay, storedDay } = await load();
		for (const day of ['2026-01-01', '2026-03-08', '2026-12-31', '2028-02-29']) {
			const value = calendarDay(day);
			expect(value?.toString()).toBe(day);
			expect(storedDay(value)).toBe(day);
		}
		expect(calendarDay('2026-02-30')).toBeUndefined();
		expect(calendarDay('2026-03-12T00:00:00.000Z')).toBeUndefined();
		expect(calendarDay(null)).toBeUndefined();
		expect(storedDay(undefined)).toBeNull();
	});
});
