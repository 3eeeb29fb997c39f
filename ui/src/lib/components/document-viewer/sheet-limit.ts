// The spreadsheet grid shows a bounded part of large sheets, and says so.

export const ROW_LIMIT = 5000;
export const COLUMN_LIMIT = 50;

export interface SheetView {
	headers: string[];
	rows: string[][];
	/** The "Large dataset" note, or null when nothing was cut. */
	note: string | null;
}

const thousands = new Intl.NumberFormat('en-AU');

/** The first row gives the headers; the rest are data rows. Cell texts are already formatted. */
export function limitSheet(table: readonly (readonly string[])[]): SheetView {
	const [headerRow = [], ...dataRows] = table;
	const totalColumns = dataRows.reduce((widest, row) => Math.max(widest, row.length), headerRow.length);
	const columns = Math.min(totalColumns, COLUMN_LIMIT);
	const headers = Array.from({ length: columns }, (_, index) => {
		const text = (headerRow[index] ?? '').trim();
		return text === '' ? `Column ${index + 1}` : text;
	});
	const shown = dataRows.slice(0, ROW_LIMIT);
	const rows = shown.map((row) => Array.from({ length: columns }, (_, index) => row[index] ?? ''));
	const rowsCut = dataRows.length > ROW_LIMIT;
	const columnsCut = totalColumns > COLUMN_LIMIT;
	if (!rowsCut && !columnsCut) return { headers, rows, note: null };
	const rowText = rowsCut ? `${thousands.format(ROW_LIMIT)} rows of ${thousands.format(dataRows.length)}` : `${rows.length} rows`;
	const columnText = columnsCut ? `, ${COLUMN_LIMIT} columns of ${totalColumns}` : '';
	return { headers, rows, note: `Large dataset: Showing first ${rowText}${columnText} for performance.` };
}

/** A serial day number as a British date, for dates the workbook reader could not format. */
export function serialDate(serial: number): string {
	const date = new Date((serial - 25569) * 86_400_000);
	const dd = String(date.getUTCDate()).padStart(2, '0');
	const mm = String(date.getUTCMonth() + 1).padStart(2, '0');
	return `${dd}/${mm}/${date.getUTCFullYear()}`;
}
