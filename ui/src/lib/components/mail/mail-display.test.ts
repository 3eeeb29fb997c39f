import { describe, expect, it } from 'vitest';
import {
	attachmentFilePath,
	attachmentSizeText,
	customFieldText,
	draftStatusStyle,
	dueDateText,
	kilobytesText,
	longDateAt,
	mailStatusStyle,
	printName,
	readAttachment,
	recipientSummary,
	threadIndent,
	zipName
} from './mail-display';

describe('size texts', () => {
	it.each([
		[1_048_576, '1.00 MB'],
		[1_048_575, '1024 KB'],
		[5_347_738, '5.10 MB'],
		[1536, '2 KB'],
		[1000, '1 KB'],
		[400, '0 KB']
	])('%d bytes in the inbox → %s', (bytes, text) => expect(attachmentSizeText(bytes)).toBe(text));

	it('gives the mail page whole kilobytes even for megabytes', () => {
		expect(kilobytesText(2_097_152)).toBe('2048 KB');
	});
});

describe('threadIndent', () => {
	it.each([
		[0, '0rem'],
		[1, '0.5rem'],
		[2, '1rem'],
		[3, '1.5rem'],
		[6, '1.5rem'],
		[-1, '0rem']
	])('level %d → %s', (level, indent) => expect(threadIndent(level)).toBe(indent));
});

describe('zip and print names', () => {
	const today = new Date(2026, 2, 5, 23, 59);
	it('names both ZIPs by the local day, the number and the subject', () => {
		const mail = { id: 'm1', mailNumber: 'ACME-RFI-007', subject: 'Footing depth' };
		expect(zipName('Attachments', mail, today)).toBe('050326 ACME-RFI-007 Footing depth - Attachments.zip');
		expect(zipName('Documents', mail, today)).toBe('050326 ACME-RFI-007 Footing depth - Documents.zip');
	});

	it('uses the identifier when the mail has no number', () => {
		expect(zipName('Attachments', { id: 'm1', mailNumber: '', subject: 'S' }, new Date(2031, 11, 31))).toBe('311231 m1 S - Attachments.zip');
	});

	it('prints to "{subject} - Ostrel Mail.pdf"', () => {
		expect(printName('Footing depth')).toBe('Footing depth - Ostrel Mail.pdf');
	});
});

describe('status styles', () => {
	const statuses = [
		{ id: 's1', name: 'Open', mailStatusStyle: 'success' },
		{ id: 's2', name: 'Open', mailStatusStyle: 'destructive' },
		{ id: 's3', name: 'Odd', mailStatusStyle: 'sparkly' }
	];
	it.each([
		['Open', 'success'],
		['Gone', 'secondary'],
		['Odd', 'secondary'],
		[null, 'secondary']
	])('the inbox draws %s as %s', (name, style) => expect(mailStatusStyle(statuses, name)).toBe(style));

	it.each([
		['Open', 'default'],
		['Pending', 'outline'],
		['Urgent', 'destructive'],
		['N/A', 'secondary'],
		['toString', 'secondary'],
		['Something', 'secondary']
	])('the drafts list draws %s as %s', (name, style) => expect(draftStatusStyle(name)).toBe(style));
});

describe('customFieldText', () => {
	it.each([
		['currency', '1234.5', '$1,234.50'],
		['currency', '1000000', '$1,000,000.00'],
		['currency', 'about ten', 'about ten'],
		['currency', '12abc', '12abc'],
		['number', '1234567.25', '1,234,567.25'],
		['number', 'n/a', 'n/a'],
		['date', '2025-03-05', '5 March 2025'],
		['date', 'soon', 'soon'],
		['text', '1234.5', '1234.5'],
		[null, '<b>x</b>', '<b>x</b>']
	])('%s %s → %s', (fieldType, value, text) => {
		expect(customFieldText({ name: 'f', fieldType, value })).toBe(text);
	});
});

describe('dates', () => {
	it('shows the sending time as long date "at" time', () => {
		expect(longDateAt(new Date(2025, 0, 5, 15, 4).toISOString())).toBe('January 5, 2025 at 3:04 PM');
	});

	it.each(['2025-03-05', '2025-03-05T00:00:00.000Z'])('shows the due date %s as that calendar day in every time zone', (value) => {
		expect(dueDateText(value)).toBe('5 March 2025');
	});
});

describe('recipientSummary', () => {
	it('shows two of five names and three more', () => {
		expect(recipientSummary(['a', 'b', 'c', 'd', 'e'])).toEqual({ shown: ['a', 'b'], more: 3 });
		expect(recipientSummary(['a'])).toEqual({ shown: ['a'], more: 0 });
	});
});

describe('attachments', () => {
	it('takes the first field of each pair and knows the three kinds', () => {
		expect(readAttachment({ id: 'a1', referenceType: 'document-reference', attachmentType: 'local', referenceId: 'd1', fileName: 'A.pdf', name: 'B.pdf', contentLength: 10, size: 20 }, 0)).toEqual({
			id: 'a1',
			kind: 'document-reference',
			referenceId: 'd1',
			storageKey: null,
			name: 'A.pdf',
			contentType: null,
			size: 10
		});
		expect(readAttachment({ attachmentType: 'something', key: 'k', name: 'n', type: 'image/png', size: 3 }, 4)).toMatchObject({
			id: '4',
			kind: 'none',
			storageKey: 'k',
			name: 'n',
			contentType: 'image/png',
			size: 3
		});
	});

	it.each([
		['mail-attachments/p1/abc/plan view.pdf', '/api/files/mail-attachments/p1/abc/plan%20view.pdf'],
		['documents/p1/x#1.pdf', '/api/files/storage/documents/p1/x%231.pdf']
	])('reads %s from %s', (key, path) => expect(attachmentFilePath(key)).toBe(path));
});
