// Dates are shown in US-English form in the computer's own time zone. The host's language tag
// is never handed to Intl: WebKitGTK reports "C" under a C locale, which Intl rejects.

export type DateStyle = 'full' | 'long' | 'medium' | 'short' | 'ordinal';
type DateValue = Date | string | null | undefined;

const LOCALE = 'en-US';

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;

/**
 * A date-only value ("2026-03-12") names a calendar day, not an instant: it is that day in the
 * computer's own calendar. `new Date("2026-03-12")` would read it as UTC midnight, which is the
 * day before west of UTC and a morning hour east of it.
 */
export function parseDateOnly(text: string): Date | null {
	const parts = DATE_ONLY.exec(text);
	if (!parts) return null;
	const [year, month, day] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
	const date = new Date(year, month - 1, day);
	return date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day ? date : null;
}

export function isDateOnly(value: unknown): boolean {
	return typeof value === 'string' && DATE_ONLY.test(value);
}

/** A date's day in the computer's own calendar, as YYYY-MM-DD. */
export function toDateOnly(date: Date): string {
	const pad = (n: number) => String(n).padStart(2, '0');
	return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/**
 * The calendar day a stored date-only field holds, for a form or a request: replies may carry
 * it as "2026-03-12" or as midnight of that day ("2026-03-12T00:00:00.000Z"); the day is the
 * text's own, never shifted by a time zone. Null when there is no valid day.
 */
export function dateOnlyValue(value: unknown): string | null {
	if (typeof value !== 'string' || value.length < 10) return null;
	const day = value.slice(0, 10);
	return parseDateOnly(day) ? day : null;
}

/** A calendar day as the date-time some calls expect: midnight UTC, so that every reader keeps the day. */
export function dateOnlyAsDateTime(day: string): string {
	return `${day}T00:00:00.000Z`;
}

/**
 * Reads a date value: a date-only text as that local day, a text with a blank between date and
 * time as a UTC time ("2024-03-01 09:30:00"), any other text as the engine parses it.
 */
function toDate(value: Date | string): Date {
	if (value instanceof Date) return value;
	if (DATE_ONLY.test(value)) return parseDateOnly(value) ?? new Date(NaN);
	return new Date(value.includes(' ') ? `${value.replace(' ', 'T')}Z` : value);
}

/** The value as a Date, or null when it is empty or unreadable. */
export function readDate(value: Date | string | number | null | undefined): Date | null {
	if (value === null || value === undefined || value === '') return null;
	const date = typeof value === 'number' ? new Date(value) : toDate(value);
	return Number.isNaN(date.getTime()) ? null : date;
}

/** Milliseconds since the epoch, read as `readDate` does; NaN when unreadable. */
export function timeOf(value: unknown): number {
	return typeof value === 'string' || typeof value === 'number' || value instanceof Date ? (readDate(value)?.getTime() ?? NaN) : NaN;
}

export function ordinalSuffix(day: number): string {
	if (day >= 4 && day <= 20) return 'th';
	return ({ 1: 'st', 2: 'nd', 3: 'rd' } as Record<number, string>)[day % 10] ?? 'th';
}

function readable(value: DateValue): Date | '' | null {
	if (value === null || value === undefined || value === '') return '';
	return readDate(value);
}

// Building a formatter costs far more than formatting with one, and tables format a date in
// every row: formatters are kept per set of options.
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatterFor(options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
	const key = JSON.stringify(options);
	let formatter = formatters.get(key);
	if (!formatter) {
		formatter = new Intl.DateTimeFormat(LOCALE, options);
		formatters.set(key, formatter);
	}
	return formatter;
}

export function formatDateWith(value: DateValue, options: Intl.DateTimeFormatOptions): string {
	const date = readable(value);
	if (date === '') return '';
	if (date === null) return 'Invalid Date';
	try {
		return formatterFor(options).format(date);
	} catch {
		return 'Invalid Date';
	}
}

export function formatDate(value: DateValue, style: DateStyle = 'medium'): string {
	if (style !== 'ordinal') return formatDateWith(value, { dateStyle: style });
	const date = readable(value);
	if (date === '') return '';
	if (date === null) return 'Invalid Date';
	const day = date.getDate();
	const month = formatterFor({ month: 'short' }).format(date);
	return `${day}${ordinalSuffix(day)} ${month} ${date.getFullYear()}`;
}
