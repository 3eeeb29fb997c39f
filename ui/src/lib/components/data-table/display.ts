import { rangeDay } from './filters';
import { fullName } from '$lib/foundation/person';
import { readValue } from './columns';
import type { DataTableColumn } from './types';

function personName(value: Record<string, unknown>): string | undefined {
	const text = (field: string) => (typeof value[field] === 'string' ? (value[field] as string) : undefined);
	return fullName({ firstName: text('firstName'), lastName: text('lastName') }) || undefined;
}

/** Text of one value as lists, filters and group rows show it. */
export function displayText(value: unknown): string {
	if (value === null || value === undefined) return '';
	if (typeof value === 'string') return value;
	if (typeof value === 'number' || typeof value === 'boolean') return String(value);
	if (typeof value === 'object') {
		const record = value as Record<string, unknown>;
		if (typeof record.name === 'string' && record.name) return record.name;
		return personName(record) ?? JSON.stringify(value);
	}
	return String(value);
}

/** Every display value a row contributes to a column: several for multi-value columns. */
export function displayValues<T>(column: DataTableColumn<T>, record: T): string[] {
	const meta = column.meta;
	if (meta?.isMultiValue && meta.getDisplayValues) return meta.getDisplayValues(record);
	const value = readValue(column, record);
	if (Array.isArray(value)) return value.map(displayText);
	return [displayText(value)];
}

/**
 * The row's display values joined into one text; a column of one plain value per row
 * (most of them) skips the list.
 */
export function joinedText<T>(column: DataTableColumn<T>, record: T, separator: string): string {
	const meta = column.meta;
	if (!(meta?.isMultiValue && meta.getDisplayValues)) {
		const value = readValue(column, record);
		if (!Array.isArray(value)) return displayText(value);
	}
	return displayValues(column, record).join(separator);
}

const SIZE_UNITS = ['B', 'KB', 'MB', 'GB'];

/** 1536 → "1.5 KB": steps of 1024, one decimal. */
export function formatSize(bytes: number): string {
	let value = bytes;
	let unit = 0;
	while (Math.abs(value) >= 1024 && unit < SIZE_UNITS.length - 1) {
		value /= 1024;
		unit += 1;
	}
	return `${value.toFixed(1)} ${SIZE_UNITS[unit]}`;
}

const numberFormat = new Intl.NumberFormat();

/** The bound of a range filter as its slider shows it. */
export function formatRangeValue(columnId: string, value: number): string {
	return columnId === 'size' ? formatSize(value) : numberFormat.format(value);
}

/** A date-range filter as the user chose it: its first and last day in the computer's own calendar. */
export function dateRangeText(from: string, to: string): string {
	return `${rangeDay(from) ?? ''} – ${rangeDay(to) ?? ''}`;
}
