import { describe, expect, it, vi } from 'vitest';
import { LaterRead } from './later-read.svelte';

function deferred<T>() {
	let resolve!: (value: T) => void;
	const promise = new Promise<T>((r) => (resolve = r));
	return { promise, resolve };
}

describe('a part of the page data read later', () => {
	it('is read once per page data, and a reload keeps the last part of the same project until the new one arrives', async () => {
		const replies = [deferred<string[] | null>(), deferred<string[] | null>()];
		const read = vi.fn().mockReturnValueOnce(replies[0].promise).mockReturnValueOnce(replies[1].promise);
		const part = new LaterRead(read);
		const first = {};
		part.start(first, 'o1', 'p1', vi.fn());
		expect(part.loading).toBe(true);
		expect(part.for(first, 'o1', 'p1')).toBeUndefined();
		replies[0].resolve(['r1']);
		await replies[0].promise;
		expect(part.for(first, 'o1', 'p1')).toEqual(['r1']);
		part.start(first, 'o1', 'p1', vi.fn());
		expect(read).toHaveBeenCalledOnce();

		const reloaded = {};
		part.start(reloaded, 'o1', 'p1', vi.fn());
		expect(part.for(reloaded, 'o1', 'p1')).toEqual(['r1']);
		expect(part.for(reloaded, 'o1', 'p2')).toBeUndefined();
		replies[1].resolve(['r1', 'r2']);
		await replies[1].promise;
		expect(part.for(reloaded, 'o1', 'p1')).toEqual(['r1', 'r2']);
		expect(part.loading).toBe(false);
	});

	it('reports a failed read, and drops a read no longer wanted', async () => {
		const failed = deferred<string[] | null>();
		const late = deferred<string[] | null>();
		const part = new LaterRead(vi.fn().mockReturnValueOnce(failed.promise).mockReturnValueOnce(late.promise));
		const onFailure = vi.fn();
		const source = {};
		part.start(source, 'o1', 'p1', onFailure);
		failed.resolve(null);
		await failed.promise;
		expect(onFailure).toHaveBeenCalledOnce();
		expect(part.for(source, 'o1', 'p1')).toBeUndefined();

		const stop = part.start(source, 'o1', 'p1', onFailure);
		stop();
		late.resolve(['r1']);
		await late.promise;
		expect(part.for(source, 'o1', 'p1')).toBeUndefined();
		expect(part.loading).toBe(false);
	});
});
