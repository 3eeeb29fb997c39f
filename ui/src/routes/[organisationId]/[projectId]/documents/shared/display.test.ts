import { describe, expect, it } from 'vitest';
import { fileKind, inlinePreviewKind, isPdf, revisionDateText, sizeText, statusStyle } from './display';

describe('sizeText', () => {
	it.each([
		[null, '- -'],
		[undefined, '- -'],
		[0, '0.0 B'],
		[1023, '1023.0 B'],
		[1536, '1.5 KB'],
		[1572864, '1.5 MB'],
		[5 * 1024 ** 4, '5120.0 GB']
	])('%s → %s', (size, text) => {
		expect(sizeText(size)).toBe(text);
	});
});

describe('statusStyle', () => {
	const statuses = [
		{ name: 'Approved', documentStatusStyle: 'success' },
		{ name: 'Odd', documentStatusStyle: 'sparkly' },
		{ name: 'Bare' }
	];
	it.each([
		['Approved', 'success'],
		['Odd', 'default'],
		['Bare', 'default'],
		['Missing', 'default']
	])('%s → %s', (name, style) => {
		expect(statusStyle(statuses, name)).toBe(style);
	});
});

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

	it('shows revision dates as day, short month and year', () => {
		expect(revisionDateText('2026-03-05')).toBe('05 Mar 2026');
		expect(revisionDateText(null)).toBe('No date');
		expect(revisionDateText('garbage')).toBe('No date');
	});
});
