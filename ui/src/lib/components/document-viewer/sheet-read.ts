// Reading a spreadsheet's bytes into tables of cell texts. The readers are loaded on first use,
// so screens that never show a spreadsheet do not carry them.

export interface WorkbookSheet {
	name: string;
	/** Rows of cell texts; null when the sheet could not be read. */
	table: string[][] | null;
}

const britishDate = new Intl.DateTimeFormat('en-GB', { timeZone: 'UTC', day: '2-digit', month: '2-digit', year: 'numeric' });

/** The text a cell shows. */
export function cellText(value: unknown): string {
	if (value === null || value === undefined) return '';
	if (typeof value === 'boolean') return value ? 'TRUE' : 'FALSE';
	if (value instanceof Date) return Number.isNaN(value.getTime()) ? '' : britishDate.format(value);
	if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '';
	return String(value);
}

export async function readCsv(text: string): Promise<WorkbookSheet[]> {
	const { default: Papa } = await import('papaparse');
	const parsed = Papa.parse<string[]>(text, { skipEmptyLines: 'greedy' });
	return [{ name: 'Sheet1', table: parsed.data.map((row) => row.map(cellText)) }];
}

export async function readWorkbook(bytes: Blob): Promise<WorkbookSheet[]> {
	const { default: readExcelFile } = await import('read-excel-file/browser');
	const sheets = await readExcelFile(bytes);
	return sheets.map(({ sheet, data }) => {
		try {
			return { name: sheet, table: data.map((row) => row.map(cellText)) };
		} catch (error) {
			console.error('[Spreadsheet]', sheet, error);
			return { name: sheet, table: null };
		}
	});
}
