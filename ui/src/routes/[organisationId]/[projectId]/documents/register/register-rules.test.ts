import { describe, expect, it } from 'vitest';
import type { RegisterRow } from '$lib/components/documents/types';
import { arrivalNotice, combineRefusal, deleteRefusal, deleteRows, mergeForBulkEdit, publicLinkUrl, shareLabel, successNotice } from './register-rules';

function row(fields: Partial<RegisterRow>): RegisterRow {
	return {
		id: 'id-0123456789',
		documentNumber: '',
		documentName: '',
		fileName: 'a.pdf',
		revision: '1',
		status: '',
		discipline: '',
		type: '',
		dateModified: '',
		dateCreated: '',
		revisionDate: null,
		...fields
	};
}

describe('deleteRefusal', () => {
	it('lets unsent documents go', () => {
		expect(deleteRefusal([row({ hasMail: false }), row({})])).toBeNull();
	});

	it('refuses the whole selection and names each sent document by number, title or id', () => {
		const text = deleteRefusal([
			row({ documentNumber: 'A-101', hasMail: true }),
			row({ documentNumber: 'A-102' }),
			row({ documentName: 'Site report', hasMail: true }),
			row({ id: 'bare', hasMail: true })
		]);
		expect(text).toBe('Cannot delete 3 documents that have been issued in mail transmittals: A-101, Site report, bare');
	});

	it('speaks of one document in the singular', () => {
		expect(deleteRefusal([row({ documentNumber: 'A-1', hasMail: true })])).toBe(
			'Cannot delete 1 document that has been issued in mail transmittals: A-1'
		);
	});
});

describe('combineRefusal', () => {
	it('counts the files that are neither PDF by type nor by name', () => {
		expect(combineRefusal([row({ fileName: 'a.PDF' }), row({ fileName: 'scan', contentType: 'application/pdf' })])).toBeNull();
		expect(combineRefusal([row({}), row({ fileName: 'spec.docx' })])).toBe('Cannot combine files: 1 file(s) are not PDFs');
	});
});

describe('shareLabel', () => {
	it('uses the number, then the title, then the start of the id', () => {
		expect(shareLabel(row({ documentNumber: 'A-1', documentName: 'Plan' }))).toBe('A-1');
		expect(shareLabel(row({ documentName: 'Plan' }))).toBe('Plan');
		expect(shareLabel(row({}))).toBe('Document id-01234');
	});
});

describe('mergeForBulkEdit', () => {
	it('lays the document metadata over the row and keeps size and type from the row', () => {
		const merged = mergeForBulkEdit(row({ size: 42, contentType: '' }), { title: 'New', fileName: '' });
		expect(merged).toMatchObject({ title: 'New', fileName: 'a.pdf', contentLength: 42, contentType: 'application/octet-stream' });
	});

	it('keeps the row as it is when the lookup failed', () => {
		expect(mergeForBulkEdit(row({ size: 3 }), null)).toEqual(row({ size: 3 }));
	});
});

describe('publicLinkUrl', () => {
	it('joins the service address and the token', () => {
		expect(publicLinkUrl('https://ostrel.example.com/', 'tok')).toBe('https://ostrel.example.com/public/tok');
	});
});

describe('success hand-off', () => {
	it.each([
		['superseded', 'Documents superseded successfully'],
		['Document saved', 'Document saved'],
		['  ', null],
		[null, null]
	])('%j shows %j', (value, expected) => {
		expect(successNotice(value)).toBe(expected);
	});
});

describe('deleteRows', () => {
	const rows = [row({ id: 'a' }), row({ id: 'b' }), row({ id: 'c' })];
	const ok = { ok: true, reply: {} };
	it.each([
		['all deleted', { a: ok, b: ok, c: ok }, { succeeded: true, changed: true, text: 'Successfully deleted 3 documents from register' }],
		['one refused with a reason', { a: ok, b: { ok: false, reply: { message: 'Document is locked' } }, c: ok }, { succeeded: false, changed: true, text: 'Document is locked' }],
		['one lost on the way', { a: ok, b: ok, c: 'throws' }, { succeeded: false, changed: true, text: 'Failed to delete selected documents' }],
		['none deleted', { a: { ok: false, reply: {} }, b: null, c: 'throws' }, { succeeded: false, changed: false, text: 'Failed to delete selected documents' }]
	] as const)('%s', async (_, replies, outcome) => {
		const asked: string[] = [];
		const result = await deleteRows(rows, async (id) => {
			asked.push(id);
			const reply = replies[id as 'a' | 'b' | 'c'];
			if (reply === 'throws') throw new Error('network');
			return reply;
		});
		expect(asked).toEqual(['a', 'b', 'c']);
		expect(result).toEqual(outcome);
	});
});

describe('arrivalNotice', () => {
	it.each([
		['superseded', false, 'Documents superseded successfully'],
		['superseded', true, null],
		['Saved', false, 'Saved'],
		[null, false, null]
	])('%s (shown already: %s) → %s', (code, shown, notice) => {
		expect(arrivalNotice(code, shown)).toBe(notice);
	});
});
