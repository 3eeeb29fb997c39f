import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { BridgeEvent } from './bridge';
import { installFakeBridge, removeFakeBridge, type FakeReply } from './testing/fake-bridge';

const goto = vi.hoisted(() => vi.fn(async () => undefined));
vi.mock('$app/navigation', () => ({ goto }));

import { handleDeepLink, handleDesktopOAuthCallback, handleOAuthDesktop, initDesktopDeepLinks, resetDeepLinkMemory } from './deep-link';

let assign: ReturnType<typeof vi.fn<(url: string | URL) => void>>;

function json(body: unknown): FakeReply {
	return { status: 200, headers: [['content-type', 'application/json']], chunks: [JSON.stringify(body)] };
}

beforeEach(() => {
	goto.mockClear();
	assign = vi.fn<(url: string | URL) => void>();
	vi.spyOn(window.location, 'assign').mockImplementation(assign);
	sessionStorage.clear();
	resetDeepLinkMemory();
	vi.spyOn(console, 'info').mockImplementation(() => undefined);
	vi.spyOn(console, 'warn').mockImplementation(() => undefined);
	vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
	vi.restoreAllMocks();
	removeFakeBridge();
});

describe('routing a deep link', () => {
	test.each([
		['ostrel://o/p/documents/register?x=1', '/p/documents/register?x=1'],
		['ostrel://any-host/o1/p1/documents/register?x=1&y=a%20b', '/o1/p1/documents/register?x=1&y=a%20b'],
		['ostrel://open/dashboard', '/dashboard'],
		['ostrel://open//o1/mail', '/o1/mail'],
		['ostrel:///o1/p1/contracts', '/o1/p1/contracts']
	])('%s loads %s: the host is dropped, the query kept', async (url, address) => {
		installFakeBridge({ status: 200 });
		await handleDeepLink(url);
		expect(goto).toHaveBeenCalledExactlyOnceWith(address);
	});

	test.each(['ostrel://open', 'ostrel://open/', 'ostrel://open?x=1', 'ostrel://open/?x=1'])('%s does nothing', async (url) => {
		installFakeBridge({ status: 200 });
		await handleDeepLink(url);
		expect(goto).not.toHaveBeenCalled();
		expect(assign).not.toHaveBeenCalled();
		expect(console.warn).toHaveBeenCalledWith('Unhandled desktop deep link pattern:', url);
	});

	test('an unparsable link is logged and ignored', async () => {
		installFakeBridge({ status: 200 });
		await handleDeepLink('not a url');
		expect(goto).not.toHaveBeenCalled();
		expect(console.error).toHaveBeenCalledWith('Error handling desktop deep link:', expect.anything());
	});

	test('one link on both channels of one arrival acts once; the same link later acts again', async () => {
		vi.useFakeTimers();
		try {
			installFakeBridge({ status: 200 });
			await handleDeepLink('ostrel://o/p/documents/register?x=1');
			await handleDeepLink('ostrel://o/p/documents/register?x=1');
			expect(goto).toHaveBeenCalledTimes(1);
			await handleDeepLink('ostrel://o/p/mail');
			expect(goto).toHaveBeenCalledTimes(2);
			vi.advanceTimersByTime(5000);
			await handleDeepLink('ostrel://o/p/mail');
			expect(goto).toHaveBeenCalledTimes(3);
		} finally {
			vi.useRealTimers();
		}
	});
});

describe('the sign-in hand-off', () => {
	function exchanges(shell: ReturnType<typeof installFakeBridge>) {
		return shell.calls.filter((c) => c.command === 'http.fetch' && String(c.args?.url).endsWith('/api/auth/exchange-token'));
	}

	test('exchanges the token through the shell and loads the reply\'s return address', async () => {
		const shell = installFakeBridge(json({ success: true, returnTo: '/o1/p1/documents/register' }));
		await handleDeepLink('ostrel://oauth-callback?token=tok-1&returnTo=%2Fdashboard');
		expect(exchanges(shell)).toHaveLength(1);
		const send = shell.calls.find((c) => c.command === 'http.fetch');
		expect(send?.args).toMatchObject({ url: 'https://api.ostrel.test/api/auth/exchange-token', method: 'POST' });
		expect(assign).toHaveBeenCalledExactlyOnceWith('/o1/p1/documents/register');
		expect(sessionStorage.getItem('pending_oauth_info_fetch')).toBe('1');
		expect(goto).not.toHaveBeenCalled();
	});

	test.each([
		['the URL\'s return address without one in the reply', 'ostrel://oauth-callback?token=t&returnTo=%2Fo1%2Fmail%3Fx%3D1', {}, '/o1/mail?x=1'],
		['"/dashboard" without any return address', 'ostrel://oauth-callback?token=t', {}, '/dashboard'],
		['"/dashboard" for a reply\'s "/"', 'ostrel://oauth-callback?token=t&returnTo=%2Fo1', { returnTo: '/' }, '/dashboard']
	])('loads %s', async (_name, url, extra, target) => {
		installFakeBridge(json({ success: true, ...extra }));
		await handleDesktopOAuthCallback(url);
		expect(assign).toHaveBeenCalledExactlyOnceWith(target);
	});

	test('a hand-off on both channels, and again after the full load, is exchanged once', async () => {
		const shell = installFakeBridge(json({ success: true }));
		const url = 'ostrel://oauth-callback?token=once&returnTo=%2Fdashboard';
		await Promise.all([handleDesktopOAuthCallback(url), handleDesktopOAuthCallback(url)]);
		// The page that the exchange loads starts with fresh module state, but the same window.
		resetDeepLinkMemory();
		await handleDeepLink(url);
		expect(exchanges(shell)).toHaveLength(1);
		expect(assign).toHaveBeenCalledExactlyOnceWith('/dashboard');
	});

	test('a different token is exchanged again', async () => {
		const shell = installFakeBridge(json({ success: false, error: 'Invalid or expired token' }));
		await handleDesktopOAuthCallback('ostrel://oauth-callback?token=a');
		await handleDesktopOAuthCallback('ostrel://oauth-callback?token=b');
		expect(exchanges(shell)).toHaveLength(2);
	});

	test('without a token nothing is sent', async () => {
		const shell = installFakeBridge({ status: 200 });
		await handleDesktopOAuthCallback('ostrel://oauth-callback?returnTo=%2Fdashboard');
		expect(exchanges(shell)).toHaveLength(0);
		expect(assign).toHaveBeenCalledExactlyOnceWith('/auth?error=missing_token');
	});

	test('a refused exchange logs the reply\'s error and goes back to sign-in', async () => {
		installFakeBridge({ ...json({ success: false, error: 'Invalid or expired token' }), status: 400 });
		await handleDesktopOAuthCallback('ostrel://oauth-callback?token=old');
		expect(console.error).toHaveBeenCalledWith(expect.any(String), 'Invalid or expired token');
		expect(assign).toHaveBeenCalledExactlyOnceWith('/auth?error=token_exchange_failed');
		expect(sessionStorage.getItem('pending_oauth_info_fetch')).toBeNull();
	});

	test('a failing request ends on the callback error', async () => {
		const shell = installFakeBridge(json({ success: true }));
		window.__OSTREL__!.invoke = async (command: string) => {
			shell.calls.push({ command });
			throw new Error('network down');
		};
		await handleDesktopOAuthCallback('ostrel://oauth-callback?token=t');
		expect(assign).toHaveBeenCalledExactlyOnceWith('/auth?error=callback_error');
	});
});

describe('starting a provider sign-in on the desktop', () => {
	test('opens the backend\'s provider page in the system browser, without a login hint', async () => {
		const shell = installFakeBridge({ status: 200 }, 'http://127.0.0.1:8787/');
		await handleOAuthDesktop('microsoft', '/o1/p1?x=1');
		expect(shell.calls).toEqual([
			{ command: 'opener.open', args: { url: 'http://127.0.0.1:8787/auth/microsoft?returnTo=%2Fo1%2Fp1%3Fx%3D1&native=1&platform=desktop' }, body: undefined }
		]);
		expect(assign).not.toHaveBeenCalled();
	});

	test('a refused opener ends on "/auth?error=desktop_oauth_failed"', async () => {
		installFakeBridge({ status: 200 });
		window.__OSTREL__!.invoke = async () => {
			throw new Error('url not allowed by the opener');
		};
		await handleOAuthDesktop('google', '/');
		expect(assign).toHaveBeenCalledExactlyOnceWith('/auth?error=desktop_oauth_failed');
	});
});

describe('the listeners of the main window', () => {
	test('both channels and a link of the start are routed; the start link is asked for once', async () => {
		const shell = installFakeBridge({ status: 200 });
		const handlers = new Map<string, (event: BridgeEvent<unknown>) => void>();
		window.__OSTREL__!.listen = async <T>(event: string, handler: (event: BridgeEvent<T>) => void) => {
			handlers.set(event, handler as (event: BridgeEvent<unknown>) => void);
			return handlers.size;
		};
		const invoke = window.__OSTREL__!.invoke;
		window.__OSTREL__!.invoke = async <T>(command: string, args?: Record<string, unknown>) =>
			command === 'deep_link.take_launch' ? (shell.calls.push({ command }), ['ostrel://start/o1/dashboard'] as T) : invoke<T>(command, args);

		await initDesktopDeepLinks();
		await initDesktopDeepLinks();
		expect(shell.commands().filter((c) => c === 'deep_link.take_launch')).toHaveLength(1);
		expect(goto).toHaveBeenCalledExactlyOnceWith('/o1/dashboard');
		expect(console.info).toHaveBeenCalledWith('Desktop deep link listeners initialized');

		handlers.get('deep-link-new-url')?.({ event: 'deep-link-new-url', payload: ['ostrel://x/o2/mail', 'ostrel://x/o3/mail'] });
		handlers.get('deep-link-received')?.({ event: 'deep-link-received', payload: 'ostrel://x/o2/mail' });
		handlers.get('deep-link-received')?.({ event: 'deep-link-received', payload: 'ostrel://x/o3/mail' });
		await vi.waitFor(() => expect(goto).toHaveBeenCalledTimes(3));
		await new Promise((resolve) => setTimeout(resolve, 20));
		expect(goto.mock.calls.slice(1)).toEqual([['/o2/mail'], ['/o3/mail']]);
	});
});
