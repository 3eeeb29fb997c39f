import { describe, expect, it } from 'vitest';
import { ATTACHMENT_HELP, attachmentIconKind, attachmentSizeText, documentReference, missingDocumentReferences } from './attachments';

describe('attachment texts', () => {
	it('states the backend limits of 8 files of 8 MB each', () => {
		expect(ATTACHMENT_HELP).toBe('You can upload 8 files (up to 8 MB each)');
	});

	it.each([
		[0, '(0 KB)'],
		[1536, '(2 KB)'],
		[1_048_575, '(1024 KB)'],
		[1_048_576, '(1.00 MB)'],
		[8 * 1_048_576 + 5243, '(8.01 MB)']
	])('shows %i bytes as %s', (bytes, text) => {
		expect(attachmentSizeText(bytes)).toBe(text);
	});

	it.each([
		['plan.PDF', 'text'],
		['costs.xlsx', 'sheet'],
		['site.jpeg', 'image'],
		['bundle.tar.gz', 'archive'],
		['notes', 'file'],
		['odd.xyz', 'file']
	])('draws %s with the %s icon', (name, kind) => {
		expect(attachmentIconKind(name)).toBe(kind);
	});
});

describe('transmittal documents', () => {
	const rows = [
		{ id: 'a', documentName: 'Ground floor', documentNumber: 'A-101', size: 2048 },
		{ id: 'b', documentName: 'Roof', documentNumber: 'A-201' }
	];

	it('names a document reference by name and number', () => {
		expect(documentReference(rows[0])).toEqual({
			attachmentType: 'document-reference',
			name: 'Document: Ground floor (A-101)',
			referenceDocumentId: 'a',
			size: 2048
		});
	});

	it('adds only the named documents that are not referenced yet and exist in the register', () => {
		const prefilled = [documentReference(rows[0])];
		const added = missingDocumentReferences(['a', 'b', 'gone'], prefilled, rows);
		expect(added.map((a) => a.name)).toEqual(['Document: Roof (A-201)']);
	});
});
