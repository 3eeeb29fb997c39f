import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { deleteStoredFile } from './delete';
import { documentFileName, quotedFileName, saveCombinedPdf, saveDocument, saveDocumentsZip } from './save';
import { fakeDeps, jsonResponse } from './test-support';

describe('names from Content-Disposition', () => {
	test.each([
		['attachment; filename="Riverside drawings.zip"', 'Riverside drawings.zip'],
		['attachment; filename=plain.zip', 'documents.zip'],
		['attachment; filename=""', 'documents.zip'],
		[null, 'documents.zip']
	])('ZIP %s → %s', (header, expected) => {
		expect(quotedFileName(header, 'documents.zip')).toBe(expected);
	});

	test.each([
		['attachment; filename="A-101 rev C.pdf"', 'A-101 rev C.pdf'],
		['attachment; filename=A-101.pdf', 'A-101.pdf'],
		['inline; filename="a.pdf"; filename="b.pdf"', 'a.pdf'],
		['attachment', 'document'],
		[null, 'document']
	])('single document %s → %s', (header, expected) => {
		expect(documentFileName(header)).toBe(expected);
	});
});

describe('saving a produced file', () => {
	const clicked: Array<{ href: string; download: string }> = [];

	beforeEach(() => {
		clicked.length = 0;
		vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
			clicked.push({ href: this.href, download: this.download });
		});
		vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:saved');
		vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
	});
	afterEach(() => vi.restoreAllMocks());

	test('a ZIP is posted with the ids and saved under the quoted name, or documents.zip', async () => {
		const named = fakeDeps(
			'desktop',
			() => new Response('zip', { headers: { 'Content-Disposition': 'attachment; filename="Set 4.zip"' } }),
			() => ({ kind: 'network-error' })
		);
		await saveDocumentsZip(['d1', 'd2'], undefined, named.deps);
		expect(named.apiCalls[0]).toMatchObject({ url: '/api/documents/downloadzip', json: { documentIds: ['d1', 'd2'] } });
		const unnamed = fakeDeps('desktop', () => new Response('zip'), () => ({ kind: 'network-error' }));
		await saveDocumentsZip(['d1'], undefined, unnamed.deps);
		await saveCombinedPdf(['d1'], undefined, unnamed.deps);
		expect(unnamed.apiCalls[1].url).toBe('/api/documents/combinepdfs');
		expect(clicked.map((c) => c.download)).toEqual(['Set 4.zip', 'documents.zip', 'combined-documents.pdf']);
		expect(document.querySelectorAll('a').length).toBe(0);
		await vi.waitFor(() => expect(URL.revokeObjectURL).toHaveBeenCalledTimes(3));
	});

	test('a single document is saved under the name after filename=', async () => {
		const { deps, apiCalls } = fakeDeps(
			'desktop',
			() => new Response('pdf', { headers: { 'Content-Disposition': 'attachment; filename="A-101.pdf"' } }),
			() => ({ kind: 'network-error' })
		);
		await saveDocument('doc 1', undefined, deps);
		expect(apiCalls[0].url).toBe('/api/documents/doc%201/download');
		expect(clicked).toEqual([{ href: 'blob:saved', download: 'A-101.pdf' }]);
	});

	test.each([
		[jsonResponse({ success: false, message: 'Some documents have no file' }, 400), 'Failed to download', 'Some documents have no file'],
		[new Response('<html/>', { status: 500 }), 'Failed to download', 'Failed to download'],
		[new Response('', { status: 404 }), undefined, 'Download failed: 404']
	])('a refused reply fails with its message or the feature text', async (reply, fallback, error) => {
		const { deps } = fakeDeps('desktop', () => reply, () => ({ kind: 'network-error' }));
		await expect(saveDocumentsZip(['d1'], fallback, deps)).rejects.toThrow(error);
		expect(clicked).toEqual([]);
	});
});

describe('deleteStoredFile', () => {
	test('sends DELETE with the key and reports a refusal', async () => {
		const ok = fakeDeps('web', () => jsonResponse({ success: true }), () => ({ kind: 'network-error' }));
		await deleteStoredFile('documents/U-a b.pdf', ok.deps);
		expect(ok.apiCalls[0]).toMatchObject({
			url: '/api/files/storage?key=documents%2FU-a%20b.pdf',
			options: { method: 'DELETE' }
		});
		const refused = fakeDeps('web', () => new Response('', { status: 500 }), () => ({ kind: 'network-error' }));
		await expect(deleteStoredFile('k', refused.deps)).rejects.toThrow('Delete failed: 500');
	});
});
