import { afterEach, expect, test, vi } from 'vitest';
import { loadScreenData } from './screen-data';

const platform = vi.hoisted(() => ({ current: 'web' }));
vi.mock('$lib/foundation/api', async (original) => ({
	...(await original<typeof import('$lib/foundation/api')>()),
	detectPlatform: () => platform.current
}));

afterEach(() => vi.restoreAllMocks());

test.each([
	['web', { success: false, error: 'Project not found' }, 'Project not found'],
	['web', { success: false }, ''],
	['desktop', { success: false, error: 'Project not found' }, null]
])('on %s a refused read answered %j leaves the load error %j', async (host, body, loadError) => {
	platform.current = host;
	vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response(JSON.stringify(body), { status: 404 }));
	const data = await loadScreenData('/api/project/o/p/documents/register', { documents: {} });
	expect(data).toEqual({ documents: {}, loadError });
});

test('a 2xx reply that is not a success is a refusal too, with its own text', async () => {
	platform.current = 'web';
	const body = { success: false, error: 'You do not have permission to do this' };
	vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response(JSON.stringify(body), { status: 200 }));
	const data = await loadScreenData('/api/project/o/p/documents/register', { documents: {} });
	expect(data.loadError).toBe('You do not have permission to do this');
});
