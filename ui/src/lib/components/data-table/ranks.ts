export type SortKey = string | number | null;

export function compareKeys(a: SortKey, b: SortKey): number {
	if (a === b) return 0;
	// Missing values come first in ascending order.
	if (a === null) return -1;
	if (b === null) return 1;
	if (typeof a === 'number' && typeof b === 'number') return a - b;
	const left = String(a);
	const right = String(b);
	return left < right ? -1 : left > right ? 1 : 0;
}

/** Each row's place among the distinct keys in ascending order; equal keys share a place. */
export interface Ranks {
	ranks: Int32Array;
	count: number;
}

/** Beyond this many distinct keys a column is sorted row by row. */
const FEW_KEYS = 1024;

/** The column's distinct keys, or null as soon as there are more than `FEW_KEYS`. */
function fewDistinct(keys: readonly SortKey[]): SortKey[] | null {
	const seen = new Set<SortKey>();
	for (const key of keys) {
		if (seen.has(key)) continue;
		if (seen.size === FEW_KEYS) return null;
		seen.add(key);
	}
	return [...seen];
}

/**
 * Sorting once per column turns every later sort of it into counting, which costs a pass
 * over the rows instead of n·log n comparisons of texts. Columns of a few values (status,
 * type, person) sort only their distinct values.
 */
export function rankKeys(keys: readonly SortKey[]): Ranks {
	const distinct = fewDistinct(keys);
	if (distinct) {
		distinct.sort(compareKeys);
		const rankOf = new Map<SortKey, number>();
		let rank = -1;
		distinct.forEach((key, i) => {
			if (i === 0 || compareKeys(distinct[i - 1], key) !== 0) rank++;
			rankOf.set(key, rank);
		});
		const ranks = new Int32Array(keys.length);
		for (let row = 0; row < keys.length; row++) ranks[row] = rankOf.get(keys[row]) ?? 0;
		return { ranks, count: rank + 1 };
	}
	const order = Array.from({ length: keys.length }, (_, row) => row);
	order.sort((a, b) => compareKeys(keys[a], keys[b]));
	const ranks = new Int32Array(keys.length);
	let rank = -1;
	for (let i = 0; i < order.length; i++) {
		if (i === 0 || compareKeys(keys[order[i - 1]], keys[order[i]]) !== 0) rank++;
		ranks[order[i]] = rank;
	}
	return { ranks, count: rank + 1 };
}

/** Stable counting sort of `order` by rank, highest rank first when `descending`. */
export function sortByRank(order: readonly number[], { ranks, count }: Ranks, descending: boolean): number[] {
	const starts = new Int32Array(count + 1);
	for (let i = 0; i < order.length; i++) {
		const rank = ranks[order[i]];
		starts[(descending ? count - 1 - rank : rank) + 1]++;
	}
	for (let bucket = 1; bucket <= count; bucket++) starts[bucket] += starts[bucket - 1];
	const sorted = new Array<number>(order.length);
	for (let i = 0; i < order.length; i++) {
		const row = order[i];
		const rank = ranks[row];
		sorted[starts[descending ? count - 1 - rank : rank]++] = row;
	}
	return sorted;
}

/** Small numbers standing for a column's distinct texts, so rows bucket without hashing. */
export interface Codes {
	codes: Int32Array;
	values: string[];
}

export function encodeTexts(texts: readonly string[]): Codes {
	return encodeEach(texts.length, (row) => texts[row]);
}

/** `encodeTexts` of each row's text, read as it goes, without a list of all the texts. */
export function encodeEach(count: number, textOf: (row: number) => string): Codes {
	const seen = new Map<string, number>();
	const values: string[] = [];
	const codes = new Int32Array(count);
	let last = '';
	let lastCode = -1;
	for (let row = 0; row < count; row++) {
		const text = textOf(row);
		// Neighbouring rows often share their group: one comparison instead of a lookup.
		if (text === last && lastCode >= 0) {
			codes[row] = lastCode;
			continue;
		}
		let code = seen.get(text);
		if (code === undefined) {
			code = values.length;
			seen.set(text, code);
			values.push(text);
		}
		codes[row] = code;
		last = text;
		lastCode = code;
	}
	return { codes, values };
}
