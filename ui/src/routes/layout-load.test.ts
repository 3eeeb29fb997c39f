// The root layout's load on the desktop: the session is read through the shell, a 401 sends the
// visitor to sign in, and a window's first load goes straight to its restored tab.
import { isRedirect } from '@sveltejs/kit';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '$lib/foundation/testing/fake-bridge';
import { TABS_STORAGE_KEY } from '$lib/foundation/titlebar/tabs';

vi.mock('$app/navigation', () => ({ goto: vi.fn() }));

async function freshLoad() {
	vi.resetModules();
	return (await import('./+layout')).load;
}

async function run(load: Awaited<ReturnType<typeof freshLoad>>, address: string): Promise<{ redirect?: string; data?: unknown }> {
	const url = new URL(address, 'ostrel-app://localhost');
	try {
		const data = await load({ url, untrack: <T>(fn: () => T) => fn() } as unknown as Parameters<typeof load>[0]);
		return { data };
	} catch (thrown) {
		if (isRedirect(thrown)) return { redirect: thrown.location };
		throw thrown;
	}
}

afterEach(() => {
	delete window.__OSTREL__;
	localStorage.clear();
	sessionStorage.clear();
});

describe('root layout load on the desktop', () => {
	it('sends a signed-out visitor to sign in once, and shows the sign-in page without asking again', async () => {
		const bridge = installFakeBridge({ status: 401, chunks: ['{"success":false}'] });
		const load = await freshLoad();
		expect(await run(load, '/')).toEqual({ redirect: '/auth?returnTo=%2F' });
		const reads = bridge.commands().filter((c) => c === 'http.fetch').length;
		expect(reads).toBe(1);
		expect(await run(load, '/auth?returnTo=%2F')).toEqual({ data: { id: null, user: null, header: null } });
		expect(bridge.commands().filter((c) => c === 'http.fetch').length).toBe(reads);
		// Only the load that follows the redirect is spared: a later one asks again.
		await run(load, '/auth');
		expect(bridge.commands().filter((c) => c === 'http.fetch').length).toBe(reads + 1);
	});

	it('opens a window at its restored tab on the first load', async () => {
		installFakeBridge({ status: 401, chunks: ['{"success":false}'] });
		localStorage.setItem(TABS_STORAGE_KEY, JSON.stringify({ tabs: [{ id: 'a', url: '/o1/p1/mail/inbox', title: 'Mail' }], activeTabId: 'a' }));
		const load = await freshLoad();
		expect(await run(load, '/')).toEqual({ redirect: '/o1/p1/mail/inbox' });
		// At the restored address the session rule applies as usual.
		expect(await run(load, '/o1/p1/mail/inbox')).toEqual({ redirect: '/auth?returnTo=%2Fo1%2Fp1%2Fmail%2Finbox' });
	});
});
