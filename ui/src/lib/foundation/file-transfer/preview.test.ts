import { describe, expect, test } from 'vitest';
import { PreviewLoader, previewObjectUrl, type PreviewState } from './preview';
import { fakeDeps } from './test-support';

/** A desktop backend whose replies the test releases one by one, in any order. */
function pendingBackend(platform: 'desktop' | 'web' = 'desktop') {
	const pending = new Map<string, { resolve: (r: Response) => void; reject: (e: Error) => void }>();
	const { deps, apiCalls } = fakeDeps(
		platform,
		({ url }) => new Promise<Response>((resolve, reject) => pending.set(url, { resolve, reject })),
		() => ({ kind: 'network-error' })
	);
	let next = 0;
	const created: string[] = [];
	const revoked: string[] = [];
	const objectUrls = {
		create: () => {
			const url = `blob:${++next}`;
			created.push(url);
			return url;
		},
		revoke: (url: string) => revoked.push(url)
	};
	const states: PreviewState[] = [];
	const loader = new PreviewLoader((s) => states.push(s), deps, objectUrls);
	const settle = async () => {
		for (let i = 0; i < 5; i++) await Promise.resolve();
	};
	return { loader, pending, states, created, revoked, apiCalls, settle };
}

describe('PreviewLoader on the desktop', () => {
	test('fetches through the API client and shows an object URL, released when the file changes and on close', async () => {
		const b = pendingBackend();
		b.loader.show('/api/files/storage/a?preview=true');
		expect(b.loader.state).toEqual({ status: 'loading', path: '/api/files/storage/a?preview=true' });
		b.pending.get('/api/files/storage/a?preview=true')?.resolve(new Response('pdf'));
		await b.settle();
		expect(b.loader.state).toMatchObject({ status: 'ready', url: 'blob:1' });

		b.loader.show('/b');
		expect(b.revoked).toEqual(['blob:1']);
		b.pending.get('/b')?.resolve(new Response('png'));
		await b.settle();
		b.loader.dispose();
		expect(b.revoked).toEqual(['blob:1', 'blob:2']);
	});

	test('a fetch that finishes after the view moved on is discarded', async () => {
		const b = pendingBackend();
		b.loader.show('/old');
		b.loader.show('/new');
		b.pending.get('/new')?.resolve(new Response('new'));
		await b.settle();
		b.pending.get('/old')?.resolve(new Response('old'));
		await b.settle();
		expect(b.loader.state).toMatchObject({ status: 'ready', path: '/new', url: 'blob:1' });
		expect(b.created).toEqual(['blob:1']);

		b.loader.show('/late');
		b.loader.dispose();
		b.pending.get('/late')?.resolve(new Response('late'));
		await b.settle();
		expect(b.loader.state).toEqual({ status: 'idle' });
		expect(b.created).toEqual(['blob:1']);
	});

	test.each([
		['a refused reply', (p: { resolve: (r: Response) => void }) => p.resolve(new Response('', { status: 404 }))],
		['a network failure', (p: { reject: (e: Error) => void }) => p.reject(new Error('Load failed'))]
	])('%s ends in the error state, not an endless spinner', async (_, fail) => {
		const b = pendingBackend();
		const original = console.error;
		console.error = () => {};
		b.loader.show('/broken');
		fail(b.pending.get('/broken')!);
		await b.settle();
		console.error = original;
		expect(b.loader.state).toEqual({ status: 'error', path: '/broken', error: 'Failed to load preview' });
		expect(b.states.map((s) => s.status)).toEqual(['loading', 'error']);
	});
});

describe('previews in the browser', () => {
	test('point straight at the backend URL without fetching', async () => {
		const b = pendingBackend('web');
		b.loader.show('/api/files/storage/a?preview=true');
		expect(b.loader.state).toEqual({
			status: 'ready',
			path: '/api/files/storage/a?preview=true',
			url: 'http://backend.test/api/files/storage/a?preview=true'
		});
		expect(b.apiCalls).toEqual([]);
	});

	test('previewObjectUrl fetches only on the desktop', async () => {
		const web = fakeDeps('web', () => new Response('x'), () => ({ kind: 'network-error' }));
		expect((await previewObjectUrl('/p', web.deps)).url).toBe('http://backend.test/p');
		const desktop = fakeDeps('desktop', () => new Response('x'), () => ({ kind: 'network-error' }));
		const revoked: string[] = [];
		const shown = await previewObjectUrl('/p', desktop.deps, { create: () => 'blob:x', revoke: (u) => revoked.push(u) });
		shown.release();
		expect([shown.url, revoked]).toEqual(['blob:x', ['blob:x']]);
	});
});
