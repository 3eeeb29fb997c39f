// Dates are shown in US-English form in the computer's own time zone. The host's language tag
// is never handed to Intl: WebKitGTK reports "C" under a C locale, which Intl rejects.

export type DateStyle = 'full' | 'long' | 'medium' | 'short' | 'ordinal';
type DateValue = Date | string | null | undefined;

const LOCALE = 'en-US';

/** A text with a blank between date and time is a UTC time ("2024-03-01 09:30:00"). */
function toDate(value: Date | string): Date {
	if (value instanceof Date) return value;
	return new Date(value.includes(' ') ? `${value.replace(' ', 'T')}Z` : value);
}

export function ordinalSuffix(day: number): string {
	if (day >= 4 && day <= 20) return 'th';
	return ({ 1: 'st', 2: 'nd', 3: 'rd' } as Record<number, string>)[day % 10] ?? 'th';
}

function readable(value: DateValue): Date | '' | null {
	if (value === null || value === undefined || value === '') return '';
	const date = toDate(value);
	return Number.isNaN(date.getTime()) ? null : date;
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
