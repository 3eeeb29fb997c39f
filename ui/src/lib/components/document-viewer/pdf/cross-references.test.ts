import { describe, expect, it, vi } from 'vitest';
import { CrossReferenceCache, findDocumentNumbers } from './cross-references';

describe('the document number pattern', () => {
	it.each([
		['A-101', ['A-101']],
		['see S.200.1 and M-3001', ['S.200.1', 'M-3001']],
		['AB12345', []],
		['ABC123', ['ABC123']],
		['ABCD-123', []],
		['A-1', []],
		['A-101.123', []],
		['x A-101, A-102.', ['A-101', 'A-102']],
		['a-101 and A101x', []],
		['(E-20)', ['E-20']]
	])('%j gives %j', (text, expected) => {
		expect(findDocumentNumbers(text)).toEqual(expected);
	});
});

describe('the cross-reference cache', () => {
	it('asks only for numbers not asked before and remembers misses as none', async () => {
		const lookup = vi.fn(async (numbers: string[]): Promise<Record<string, string>> => (numbers.includes('A-101') ? { 'A-101': 'doc-1' } : {}));
		const cache = new CrossReferenceCache(lookup);
		expect([...(await cache.resolve(['A-101', 'Z-999', 'A-101']))]).toEqual([['A-101', 'doc-1']]);
		expect(lookup).toHaveBeenCalledWith(['A-101', 'Z-999']);
		await cache.resolve(['Z-999', 'A-101']);
		expect(lookup).toHaveBeenCalledTimes(1);
		expect(cache.get('Z-999')).toBeNull();
	});

	it('caches every number as none when the lookup fails', async () => {
		const lookup = vi.fn(async () => {
			throw new Error('offline');
		});
		const cache = new CrossReferenceCache(lookup);
		expect((await cache.resolve(['A-101'])).size).toBe(0);
		await cache.resolve(['A-101']);
		expect(lookup).toHaveBeenCalledTimes(1);
		expect(cache.get('A-101')).toBeNull();
	});

	it('lets a second page wait for numbers another page is already asking about', async () => {
		let answer: (v: Record<string, string>) => void = () => {};
		const lookup = vi.fn(() => new Promise<Record<string, string>>((resolve) => (answer = resolve)));
		const cache = new CrossReferenceCache(lookup);
		const first = cache.resolve(['A-101']);
		const second = cache.resolve(['A-101']);
		answer({ 'A-101': 'doc-1' });
		expect((await first).get('A-101')).toBe('doc-1');
		expect((await second).get('A-101')).toBe('doc-1');
		expect(lookup).toHaveBeenCalledTimes(1);
	});
});
