import { describe, expect, it } from 'vitest';
import { runLimited } from './concurrency';

describe('runLimited', () => {
	it('never has more than the limit in flight and finishes every item', async () => {
		let running = 0;
		let peak = 0;
		const done: number[] = [];
		await runLimited([1, 2, 3, 4, 5, 6, 7], 4, async (item) => {
			running += 1;
			peak = Math.max(peak, running);
			await new Promise((resolve) => setTimeout(resolve, item % 3));
			running -= 1;
			done.push(item);
		});
		expect(peak).toBe(4);
		expect(done.sort()).toEqual([1, 2, 3, 4, 5, 6, 7]);
	});
});
