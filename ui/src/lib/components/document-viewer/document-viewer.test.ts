import { describe, expect, test } from 'vitest';
import { documentBytesPath } from './byte-source';
import { chooseRenderer } from './renderer-choice';
import { limitSheet, serialDate } from './sheet-limit';
import { addedLayerColour, tintMatrix, tintPixels } from './tint';
import type { ViewerDocument } from './types';

describe('chooseRenderer', () => {
	test.each<[string, string | null, boolean, string]>([
		['', null, true, 'none'],
		['Plan.PDF', 'application/pdf', true, 'pdf-markup'],
		['Plan.pdf', 'application/pdf', false, 'pdf'],
		// Markup is for PDFs only: a model stays a model.
		['Tower.IFC', null, true, 'model'],
		['photo.JPeG', 'image/jpeg', false, 'image'],
		['photo.webp', null, true, 'image'],
		['scan.bmp', 'image/bmp', false, 'download'],
		['costs.xlsx', null, false, 'spreadsheet'],
		['costs.CSV', 'application/vnd.ms-excel', false, 'spreadsheet'],
		['export', 'text/csv; charset=utf-8', false, 'spreadsheet'],
		['export', 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', false, 'spreadsheet'],
		// No reader for the legacy binary workbook: offered for download.
		['old.xls', 'application/vnd.ms-excel', false, 'download'],
		['export', 'application/vnd.ms-excel', false, 'download'],
		['notes.docx', null, true, 'download']
	])('%s (%s, markup %s) → %s', (fileName, contentType, markup, kind) => {
		expect(chooseRenderer({ fileName, contentType }, markup)).toBe(kind);
	});

	test('no document at all shows nothing', () => {
		expect(chooseRenderer(null, true)).toBe('none');
	});
});

describe('documentBytesPath', () => {
	const base: ViewerDocument = { id: 'f1', fileName: 'a.pdf' };
	test.each<[string, Partial<ViewerDocument>, string | null, string]>([
		['organisation library first', { packageId: 'p1', isTenderFile: true }, 'o1', '/api/o1/documents/documents/f1/download'],
		['tender file without document', { packageId: 'p1', isTenderFile: true }, null, '/api/tenders/p1/files/f1/download'],
		['tender file with document', { packageId: 'p1', isTenderFile: true, documentId: 'd9' }, null, '/api/documents/d9/download'],
		['package file', { packageId: 'p1', documentId: 'd9' }, null, '/api/procurement/packages/p1/files/f1/download'],
		['mail attachment', { storageKey: 'mail-attachments/m 1/a b.pdf' }, null, '/api/files/mail-attachments/m%201/a%20b.pdf'],
		['other storage key', { storageKey: 'documents/x.pdf' }, null, '/api/documents/f1/download'],
		['plain document', {}, null, '/api/documents/f1/download']
	])('%s', (_case, fields, organisationId, path) => {
		const document = { ...base, ...fields };
		expect(documentBytesPath(document, { organisationId, preview: false })).toBe(path);
		expect(documentBytesPath(document, { organisationId, preview: true })).toBe(`${path}?preview=true`);
	});

	test('ids cannot climb out of their path segment', () => {
		expect(documentBytesPath({ id: '../admin?x=1', fileName: 'a' }, { preview: false })).toBe('/api/documents/..%2Fadmin%3Fx%3D1/download');
	});
});

describe('tint', () => {
	test('matrix for a colour: diagonal 1 − c, offsets c', () => {
		const m = tintMatrix('#FF8000')!;
		expect(m.slice(0, 5)).toEqual([0, 0, 0, 0, 1]);
		expect(m[6]).toBeCloseTo(1 - 128 / 255);
		expect(m[9]).toBeCloseTo(128 / 255);
		expect(m.slice(10, 15)).toEqual([0, 0, 1, 0, 0]);
		expect(m.slice(15)).toEqual([0, 0, 0, 1, 0]);
	});

	test.each(['#12345', '#1234567', 'FF0000', '#GG0000', 'red', '', null, 42])('%s is ignored', (value) => {
		expect(tintMatrix(value)).toBeNull();
	});

	test('black ink takes the layer colour, white paper stays white, alpha is kept', () => {
		const pixels = new Uint8ClampedArray([0, 0, 0, 255, 255, 255, 255, 255, 128, 128, 128, 77]);
		tintPixels(pixels, tintMatrix('#0000FF')!);
		expect(Array.from(pixels)).toEqual([0, 0, 255, 255, 255, 255, 255, 255, 128, 128, 255, 77]);
	});

	test('added layers take the colours in turn, wrapping after seven', () => {
		expect([0, 1, 6, 7, 8].map(addedLayerColour)).toEqual(['#0000FF', '#00FF00', '#8800FF', '#0000FF', '#00FF00']);
	});
});

describe('limitSheet', () => {
	const table = (rows: number, columns: number) =>
		Array.from({ length: rows + 1 }, (_, r) => Array.from({ length: columns }, (_, c) => (r === 0 ? `H${c + 1}` : `${r}:${c + 1}`)));

	test('6,000 × 60 shows 5,000 × 50 and says both', () => {
		const view = limitSheet(table(6000, 60));
		expect(view.rows).toHaveLength(5000);
		expect(view.headers).toHaveLength(50);
		expect(view.rows.every((row) => row.length === 50)).toBe(true);
		expect(view.rows[4999][49]).toBe('5000:50');
		expect(view.note).toBe('Large dataset: Showing first 5,000 rows of 6,000, 50 columns of 60 for performance.');
	});

	test.each<[number, number, string | null]>([
		[6000, 10, 'Large dataset: Showing first 5,000 rows of 6,000 for performance.'],
		[12, 60, 'Large dataset: Showing first 12 rows, 50 columns of 60 for performance.'],
		[5000, 50, null],
		[0, 3, null]
	])('%d rows × %d columns', (rows, columns, note) => {
		expect(limitSheet(table(rows, columns)).note).toBe(note);
	});

	test('blank headers are named by position and short rows are padded', () => {
		const view = limitSheet([['Code', ' ', ''], ['A'], ['B', 'x', 'y', 'z']]);
		expect(view.headers).toEqual(['Code', 'Column 2', 'Column 3', 'Column 4']);
		expect(view.rows).toEqual([
			['A', '', '', ''],
			['B', 'x', 'y', 'z']
		]);
	});

	test('a serial day shows as a British date', () => {
		expect(serialDate(45292)).toBe('01/01/2024');
		expect(serialDate(25570)).toBe('02/01/1970');
	});
});
