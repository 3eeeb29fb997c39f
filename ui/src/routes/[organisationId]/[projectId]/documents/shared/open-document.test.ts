import { describe, expect, it, vi } from 'vitest';
import { chooseOpenTarget, targetFromPageCount, viewerPath } from './open-document';

describe('chooseOpenTarget', () => {
	it('opens building models in the viewer without asking for a page count, in any case', async () => {
		const ask = vi.fn();
		expect(await chooseOpenTarget('Tower.IFC', ask)).toBe('viewer');
		expect(await chooseOpenTarget('tower.ifc', ask)).toBe('viewer');
		expect(ask).not.toHaveBeenCalled();
	});

	it.each([
		['single-page PDF', { success: true, data: { isPDF: true, pageCount: 1 } }, 'viewer'],
		['two-page PDF', { success: true, data: { isPDF: true, pageCount: 2 } }, 'preview'],
		['spreadsheet', { success: true, data: { isPDF: false, pageCount: 1 } }, 'preview'],
		['unsuccessful reply', { success: false, data: { isPDF: true, pageCount: 1 } }, 'preview'],
		['reply without data', { success: true }, 'preview'],
		['no reply', null, 'preview']
	] as const)('%s → %s', async (_name, reply, target) => {
		expect(targetFromPageCount(reply)).toBe(target);
		expect(await chooseOpenTarget('file.pdf', async () => reply)).toBe(target);
	});

	it('previews when the page count cannot be read', async () => {
		vi.spyOn(console, 'error').mockImplementation(() => {});
		expect(await chooseOpenTarget('file.pdf', () => Promise.reject(new Error('offline')))).toBe('preview');
	});
});

describe('viewerPath', () => {
	it('lists the identifiers in the given order', () => {
		expect(viewerPath('o1', 'p1', ['b', 'a'])).toBe('/o1/p1/documents/view?ids=b,a');
	});
});
