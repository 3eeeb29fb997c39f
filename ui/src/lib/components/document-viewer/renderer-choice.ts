import type { ViewerDocument } from './types';

export type RendererKind = 'none' | 'pdf-markup' | 'model' | 'pdf' | 'image' | 'spreadsheet' | 'download';

const IMAGE_ENDINGS = ['.jpg', '.jpeg', '.png', '.gif', '.webp'];
const SPREADSHEET_ENDINGS = ['.xlsx', '.xls', '.csv'];
const SPREADSHEET_TYPES = [
	'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
	'application/vnd.ms-excel',
	'text/csv',
	'application/csv'
];

export function isPdfName(fileName: string | null | undefined): boolean {
	return (fileName ?? '').toLowerCase().endsWith('.pdf');
}

export function isSpreadsheet(fileName: string, contentType?: string | null): boolean {
	const name = fileName.toLowerCase();
	const type = (contentType ?? '').toLowerCase().split(';')[0].trim();
	return SPREADSHEET_TYPES.includes(type) || SPREADSHEET_ENDINGS.some((ending) => name.endsWith(ending));
}

/**
 * The legacy binary workbook has no well-kept reader in the client, so it is offered for
 * download. Browsers also label comma-separated files with its content type, hence the name
 * decides first.
 */
export function isLegacyWorkbook(fileName: string, contentType?: string | null): boolean {
	const name = fileName.toLowerCase();
	if (name.endsWith('.xls')) return true;
	if (name.endsWith('.xlsx') || name.endsWith('.csv')) return false;
	return (contentType ?? '').toLowerCase().startsWith('application/vnd.ms-excel');
}

/** Comma-separated values are parsed as text; every other spreadsheet is read as a workbook. */
export function isCsv(fileName: string, contentType?: string | null): boolean {
	const type = (contentType ?? '').toLowerCase();
	return fileName.toLowerCase().endsWith('.csv') || type.startsWith('text/csv') || type.startsWith('application/csv');
}

/** Which view shows a file: the rules are tried in order and the first that applies wins. */
export function chooseRenderer(document: Pick<ViewerDocument, 'fileName' | 'contentType'> | null, markup: boolean): RendererKind {
	const fileName = document?.fileName ?? '';
	if (!fileName) return 'none';
	const name = fileName.toLowerCase();
	if (markup && isPdfName(name)) return 'pdf-markup';
	if (name.endsWith('.ifc')) return 'model';
	if (isPdfName(name)) return 'pdf';
	if (IMAGE_ENDINGS.some((ending) => name.endsWith(ending))) return 'image';
	if (isSpreadsheet(name, document?.contentType)) return isLegacyWorkbook(name, document?.contentType) ? 'download' : 'spreadsheet';
	return 'download';
}

/** Whether the renderer must fetch the bytes itself before it can show anything. */
export function needsBytes(kind: RendererKind): boolean {
	return kind === 'model' || kind === 'pdf' || kind === 'image' || kind === 'spreadsheet' || kind === 'download';
}
