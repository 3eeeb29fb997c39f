import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DebouncedSearch, readRecent, saveRecent, withRecent, type SearchResults } from './search';

describe('DebouncedSearch', () => {
	beforeEach(() => vi.useFakeTimers());
	afterEach(() => vi.useRealTimers());

	function setup(search = vi.fn(async (q: string): Promise<SearchResults> => ({ documents: [{ title: q, category: 'documents', url: '/x' }] }))) {
		const shown: (SearchResults | null)[] = [];
		return { search, shown, box: new DebouncedSearch(search, (r) => shown.push(r)) };
	}

	test('one character sends nothing and clears the results', async () => {
		const { search, shown, box } = setup();
		box.input(' a ');
		await vi.advanceTimersByTimeAsync(1000);
		expect(search).not.toHaveBeenCalled();
		expect(shown).toEqual([null]);
	});

	test('typing sends one request 300 ms after the last key', async () => {
		const { search, box } = setup();
		box.input('ri');
		await vi.advanceTimersByTimeAsync(200);
		box.input('riv');
		await vi.advanceTimersByTimeAsync(299);
		expect(search).not.toHaveBeenCalled();
		await vi.advanceTimersByTimeAsync(1);
		expect(search).toHaveBeenCalledTimes(1);
		expect(search).toHaveBeenCalledWith('riv');
	});

	test('a failure leaves the results unchanged', async () => {
		const { shown, box } = setup(vi.fn().mockRejectedValue(new Error('down')));
		vi.spyOn(console, 'error').mockImplementation(() => undefined);
		box.input('river');
		await vi.advanceTimersByTimeAsync(300);
		expect(shown).toEqual([]);
	});
});

describe('recent searches', () => {
	test('the sixth distinct text pushes the oldest out', () => {
		let list: string[] = [];
		for (const text of ['a1', 'b2', 'c3', 'd4', 'e5', 'f6']) list = withRecent(list, text);
		expect(list).toEqual(['f6', 'e5', 'd4', 'c3', 'b2']);
	});

	test('a repeated text moves to the front without a copy', () => {
		expect(withRecent(['x', 'y', 'z'], 'z')).toEqual(['z', 'x', 'y']);
	});

	test('kept in local storage; a damaged entry reads as empty', () => {
		localStorage.clear();
		saveRecent('tower');
		saveRecent('depot');
		expect(readRecent()).toEqual(['depot', 'tower']);
		localStorage.setItem('sidebar-search-recent', '{broken');
		expect(readRecent()).toEqual([]);
	});
});
