/** Runs `work` over `items` with at most `limit` in flight, in order of start. */
export async function runLimited<T>(items: readonly T[], limit: number, work: (item: T) => Promise<void>): Promise<void> {
	let next = 0;
	async function lane(): Promise<void> {
		while (next < items.length) {
			const item = items[next];
			next += 1;
			await work(item);
		}
	}
	await Promise.all(Array.from({ length: Math.min(limit, items.length) }, lane));
}
