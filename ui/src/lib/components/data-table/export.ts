import { saveBlob } from '$lib/foundation/save-blob';
import { readValue } from './columns';
import { displayText } from './display';
import type { DataTableColumn } from './types';

export const CSV_FILE_NAME = 'table-export.csv';
export const PDF_FILE_NAME = 'table-export.pdf';

/** Wraps a field in double quotes, doubling any inside, so commas and quotes survive. */
function quoted(text: string): string {
	return `"${text.replace(/"/g, '""')}"`;
}

// A spreadsheet runs a cell that starts with one of these as a formula. Register texts come
// from other organisations, so a leading apostrophe keeps them plain text.
const FORMULA_START = /^[=+\-@\t\r]/;

function safeText(text: string): string {
	return FORMULA_START.test(text) ? `'${text}` : text;
}

/**
 * One CSV field: empty for null, numbers and booleans as JSON, texts and other values quoted.
 * A text is quoted as it is and any other value as its JSON, so neither a comma inside
 * a text nor the commas of a JSON object split the field.
 */
export function csvField(value: unknown): string {
	if (value === null || value === undefined || value === '') return '';
	if (typeof value === 'number' || typeof value === 'boolean') return JSON.stringify(value);
	if (typeof value === 'string') return quoted(safeText(value));
	return quoted(JSON.stringify(value));
}

export function toCsv<T>(columns: readonly DataTableColumn<T>[], records: Iterable<T>): string {
	const lines = [columns.map((column) => column.id).join(',')];
	for (const record of records) {
		lines.push(columns.map((column) => csvField(readValue(column, record))).join(','));
	}
	return lines.join('\n');
}

/** The text of a PDF cell. */
export function pdfCell(value: unknown): string {
	return displayText(value);
}

export function exportCsv<T>(columns: readonly DataTableColumn<T>[], records: Iterable<T>): void {
	const blob = new Blob([toCsv(columns, records)], { type: 'text/csv;charset=utf-8' });
	saveBlob(blob, CSV_FILE_NAME);
}

export async function exportPdf<T>(
	columns: readonly DataTableColumn<T>[],
	records: Iterable<T>
): Promise<void> {
	// The PDF writer is large; only exporting pays for it.
	const [{ jsPDF }, { autoTable }] = await Promise.all([import('jspdf'), import('jspdf-autotable')]);
	const body: string[][] = [];
	for (const record of records) body.push(columns.map((column) => pdfCell(readValue(column, record))));
	// A register has a dozen columns; across the page they stay readable.
	const doc = new jsPDF({ orientation: 'landscape' });
	autoTable(doc, {
		head: [columns.map((column) => column.id)],
		body,
		theme: 'grid',
		styles: { fontSize: 10, cellPadding: 3 },
		headStyles: { fillColor: [64, 64, 64], textColor: 255, fontStyle: 'bold' },
		margin: { top: 25 }
	});
	doc.save(PDF_FILE_NAME);
}
