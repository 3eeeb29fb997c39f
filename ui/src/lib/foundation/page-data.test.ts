import { error, redirect } from '@sveltejs/kit';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { loadPageData } from './page-data';

const current = { project: null as null | { name: string }, projectPermissions: { docs: ['a'] } as Record<string, string[]> };

function reply(status: number, body: unknown) {
	return vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response(JSON.stringify(body), { status }));
}

afterEach(() => vi.restoreAllMocks());

describe('loadPageData', () => {
	test('puts the reply fields in place and keeps the page value for fields the reply lacks', async () => {
		const spy = reply(200, { success: true, project: { name: 'Riverside Tower' } });
		const data = await loadPageData({ path: '/api/project/o/p/layout', current });
		expect(data).toEqual({ project: { name: 'Riverside Tower' }, projectPermissions: { docs: ['a'] } });
		expect(spy).toHaveBeenCalledWith(
			'/api/project/o/p/layout',
			expect.objectContaining({ credentials: 'include', headers: { Accept: 'application/json' } })
		);
	});

	test.each([
		['a non-2xx reply', () => reply(500, { success: true, project: { name: 'x' } })],
		['success false', () => reply(200, { success: false, project: { name: 'x' } })],
		['a missing main field', () => reply(200, { success: true })],
		['a body that is not JSON', () => vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('<html>'))],
		['a network failure', () => vi.spyOn(globalThis, 'fetch').mockRejectedValue(new TypeError('offline'))]
	])('%s returns the data the page had', async (_name, arrange) => {
		arrange();
		vi.spyOn(console, 'error').mockImplementation(() => undefined);
		expect(await loadPageData({ path: '/p', current, mainField: 'project' })).toBe(current);
	});

	test('a page that already has the fields it needs fetches nothing', async () => {
		const spy = reply(200, { success: true });
		const complete = { project: { name: 'a' }, projectPermissions: {} };
		expect(await loadPageData({ path: '/p', current: complete, needs: ['project', 'projectPermissions'] })).toBe(complete);
		expect(spy).not.toHaveBeenCalled();
	});

	test('a redirect raised for a failed status passes through', async () => {
		reply(401, { success: false });
		const load = loadPageData({
			path: '/api/layout',
			current,
			onFailedStatus: (status) => {
				if (status === 401) redirect(302, '/auth');
			}
		});
		await expect(load).rejects.toMatchObject({ status: 302, location: '/auth' });
	});
});

describe('packed page data', () => {
	async function gzipped(text: string): Promise<Blob> {
		const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('gzip'));
		return new Response(stream).blob();
	}

	test('a packed reply is inflated by the page; a plain one is read as it is', async () => {
		const body = JSON.stringify({ success: true, project: { name: 'Riverside Tower' } });
		const packed = new Response(await gzipped(body), {
			headers: { 'Content-Type': 'application/gzip', 'X-Ostrel-Packed-Type': 'application/json' }
		});
		const spy = vi.spyOn(globalThis, 'fetch').mockResolvedValueOnce(packed).mockResolvedValueOnce(new Response(body));
		for (let i = 0; i < 2; i++) {
			const data = await loadPageData({ path: '/api/big', current, packed: true });
			expect(data.project).toEqual({ name: 'Riverside Tower' });
		}
		expect(spy).toHaveBeenCalledWith(
			'/api/big',
			expect.objectContaining({ headers: { Accept: 'application/json', 'X-Ostrel-Accept-Packed': 'gzip' } })
		);
	});

	test('a packed reply inflated in many chunks keeps the characters that straddle them', async () => {
		// Dense multi-byte text: the inflated chunks end in the middle of characters.
		const name = 'Bâtiment – Ω 𝄞 '.repeat(40_000);
		const body = JSON.stringify({ success: true, project: { name } });
		const packed = new Response(await gzipped(body), { headers: { 'X-Ostrel-Packed-Type': 'application/json; charset=utf-8' } });
		vi.spyOn(globalThis, 'fetch').mockResolvedValueOnce(packed);
		const data = await loadPageData({ path: '/api/big', current, packed: true });
		expect((data.project as { name: string }).name === name).toBe(true);
	});
});

describe('loadPageData error pages', () => {
	test('an error page raised for a failed status passes through', async () => {
		vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('{}', { status: 403 }));
		const load = loadPageData({
			path: '/p',
			current: {},
			onFailedStatus: (status) => error(status, 'Only the host organisation can access procurement features')
		});
		await expect(load).rejects.toMatchObject({ status: 403 });
	});
});

describe('refused page data', () => {
	test.each([
		[{ success: false, error: 'Project not found' }, 'Project not found'],
		[{ success: false, message: 'You do not have permission to do this' }, 'You do not have permission to do this'],
		[{ success: false }, null],
		['<html>Bad gateway</html>', null]
	])('the failed-status rule hears the reply %j as %j', async (body, text) => {
		vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response(typeof body === 'string' ? body : JSON.stringify(body), { status: 403 }));
		const heard: [number, string | null][] = [];
		const data = await loadPageData({ path: '/api/x', current, onFailedStatus: (status, replyText) => void heard.push([status, replyText]) });
		expect(heard).toEqual([[403, text]]);
		expect(data).toBe(current);
	});
});
