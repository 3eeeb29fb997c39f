import { describe, expect, it } from 'vitest';
import { fileKind, inlinePreviewKind, isPdf } from './file-kind';

describe('fileKind', () => {
	it.each([
		['plan.PDF', null, 'pdf'],
		['sheet.xlsm', null, 'spreadsheet'],
		['notes.doc', 'application/pdf', 'word'],
		['model.ifc', null, 'model'],
		['scan', 'image/png', 'image'],
		['data.bin', 'application/vnd.ms-excel', 'spreadsheet'],
		['deck', 'application/vnd.openxmlformats-officedocument.presentationml.presentation', 'presentation'],
		['thing.zip', 'application/zip', 'other'],
		[null, null, 'other']
	])('%s (%s) → %s', (name, type, kind) => {
		expect(fileKind(name, type)).toBe(kind);
	});
});

describe('file checks', () => {
	it('counts a PDF by type or by a .pdf ending in any case', () => {
		expect(isPdf('a.PDF', 'application/octet-stream')).toBe(true);
		expect(isPdf('scan', 'application/pdf')).toBe(true);
		expect(isPdf('a.docx', 'application/msword')).toBe(false);
	});

	it('previews PDFs in a frame and pictures as images', () => {
		expect(inlinePreviewKind('a.pdf')).toBe('frame');
		expect(inlinePreviewKind('a.WEBP')).toBe('image');
		expect(inlinePreviewKind('a.dwg')).toBe('none');
	});
});
