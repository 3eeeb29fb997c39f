import { describe, expect, it } from 'vitest';
import { compareKeys, rankKeys, sortByRank, type SortKey } from './ranks';

/** Ranks must order rows exactly as comparing their keys does, equal keys sharing a rank. */
function expectRanksAgree(keys: SortKey[]) {
	const { ranks, count } = rankKeys(keys);
	const order = keys.map((_, row) => row).sort((a, b) => compareKeys(keys[a], keys[b]));
	for (let i = 1; i < order.length; i++) {
		const step = ranks[order[i]] - ranks[order[i - 1]];
		expect(step).toBe(compareKeys(keys[order[i - 1]], keys[order[i]]) === 0 ? 0 : 1);
	}
	expect(ranks[order[0]]).toBe(0);
	expect(count).toBe(ranks[order[order.length - 1]] + 1);
}

// A fixed pseudo-random sequence, so failures repeat.
function numbers(count: number, spread: number): number[] {
	let seed = 7;
	return Array.from({ length: count }, () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) % spread);
}

describe('sort ranks', () => {
	it.each([
		['a few texts with missing values', numbers(3000, 6).map((n) => (n === 0 ? null : `status ${n}`))],
		['many texts, some repeated', numbers(3000, 2500).map((n) => `name ${n}`)],
		['many numbers with missing values', numbers(3000, 2800).map((n) => (n % 97 === 0 ? null : n - 1400))],
		['numbers next to texts that read the same', [3, '3', null, 'b', 20, '100', 'a', null]]
	])('%s', (_, keys) => expectRanksAgree(keys as SortKey[]));

	it('counting by rank is stable both ways', () => {
		const ranks = rankKeys(['b', 'a', 'b', null, 'a']);
		expect(sortByRank([0, 1, 2, 3, 4], ranks, false)).toEqual([3, 1, 4, 0, 2]);
		expect(sortByRank([0, 1, 2, 3, 4], ranks, true)).toEqual([0, 2, 1, 4, 3]);
		expect(sortByRank([4, 2, 0], ranks, true)).toEqual([2, 0, 4]);
	});
});
