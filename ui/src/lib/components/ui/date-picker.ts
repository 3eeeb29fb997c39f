import { CalendarDate, parseDate } from '@internationalized/date';
import { parseDateOnly, toDateOnly } from '$lib/foundation/format/date';

/** The quick choices offered above the calendar, as days from today. */
export const DATE_PRESETS: readonly { label: string; days: number }[] = [
	{ label: 'Today', days: 0 },
	{ label: 'Tomorrow', days: 1 },
	{ label: 'In 7 days', days: 7 },
	{ label: 'In 30 days', days: 30 },
	{ label: 'In 90 days', days: 90 }
];

/**
 * The calendar day `days` after today's, as YYYY-MM-DD. Counted in calendar days of the
 * computer's own calendar, never as 24-hour steps, so that a change of daylight saving time in
 * between cannot land on the day before or after.
 */
export function presetDay(days: number, today: Date = new Date()): string {
	return toDateOnly(new Date(today.getFullYear(), today.getMonth(), today.getDate() + days));
}

/** A stored day as the calendar's value; undefined when there is no valid day. */
export function calendarDay(day: string | null | undefined): CalendarDate | undefined {
	if (!day || !parseDateOnly(day)) return undefined;
	return parseDate(day);
}

/** The calendar's value as the stored day (YYYY-MM-DD), with no time and no zone. */
export function storedDay(value: { year: number; month: number; day: number } | undefined): string | null {
	if (!value) return null;
	return toDateOnly(new Date(value.year, value.month - 1, value.day));
}
