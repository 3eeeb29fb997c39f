import { describe, expect, it } from 'vitest';
import { FirstThenWhole, type ListRead } from './first-then-whole.svelte';

interface Read extends ListRead {
	rows: string[];
}

function deferred<T>() {
	let resolve!: (value: T) => void;
	let reject!: (error: unknown) => void;
	const promise = new Promise<T>((yes, no) => {
		resolve = yes;
		reject = no;
	});
	return { promise, resolve, reject };
}

const rows = (...names: string[]): Read => ({ rows: names, loadError: null });
const failure = (message: string): Read => ({ rows: [], loadError: message });
const settle = () => new Promise((done) => setTimeout(done));

describe('a list read first in part, then whole', () => {
	it('shows the newest rows first and the whole list once it comes, whichever answers first', async () => {
		for (const firstAnswersFirst of [true, false]) {
			const list = new FirstThenWhole<Read>();
			const first = deferred<Read>();
			const whole = deferred<Read>();
			list.follow(first.promise, whole.promise, failure);
			if (firstAnswersFirst) {
				first.resolve(rows('newest'));
				await settle();
				expect(list.value?.rows).toEqual(['newest']);
				whole.resolve(rows('newest', 'older'));
			} else {
				whole.resolve(rows('newest', 'older'));
				await settle();
				first.resolve(rows('newest'));
			}
			await settle();
			expect(list.value?.rows, `first answers first: ${firstAnswersFirst}`).toEqual(['newest', 'older']);
		}
	});

	it('keeps the whole list on screen through a reload until the new whole list comes', async () => {
		const list = new FirstThenWhole<Read>();
		list.follow(Promise.resolve(rows('a')), Promise.resolve(rows('a', 'b')), failure);
		await settle();
		const whole = deferred<Read>();
		list.follow(Promise.resolve(rows('c')), whole.promise, failure);
		await settle();
		expect(list.value?.rows).toEqual(['a', 'b']);
		whole.resolve(rows('c', 'a', 'b'));
		await settle();
		expect(list.value?.rows).toEqual(['c', 'a', 'b']);
	});

	it('leaves a failed first read to the whole read, and shows the whole read failing', async () => {
		const refused = new FirstThenWhole<Read>();
		const whole = deferred<Read>();
		refused.follow(Promise.resolve(failure('first refused')), whole.promise, failure);
		await settle();
		expect(refused.value).toBeNull();
		whole.resolve(failure('Mail not found'));
		await settle();
		expect(refused.value?.loadError).toBe('Mail not found');

		const thrown = new FirstThenWhole<Read>();
		const broken = deferred<Read>();
		thrown.follow(Promise.resolve(rows('a')), broken.promise, failure);
		await settle();
		broken.reject(new Error('Network down'));
		await settle();
		expect(thrown.value?.loadError).toBe('Network down');

		// A first read that answers after the whole read failed does not hide the failure.
		const late = new FirstThenWhole<Read>();
		const first = deferred<Read>();
		late.follow(first.promise, Promise.resolve(failure('Mail not found')), failure);
		await settle();
		first.resolve(rows('a'));
		await settle();
		expect(late.value?.loadError).toBe('Mail not found');
	});

	it('drops the answers of reads no longer followed', async () => {
		const list = new FirstThenWhole<Read>();
		const first = deferred<Read>();
		const whole = deferred<Read>();
		const stop = list.follow(first.promise, whole.promise, failure);
		stop();
		first.resolve(rows('stale'));
		whole.resolve(rows('stale', 'older'));
		await settle();
		expect(list.value).toBeNull();
	});
});
