import { readFileSync } from 'node:fs';
import { expect, test } from '@playwright/test';
import { startBackend, type Backend } from '../lib/backend';
import { desktopFixture, installStandInBrowser, shellBinary, sleep, startDrivenShell, startShellProcess, waitFor, type DrivenShell } from './lib';

// One profile through the whole file, as one person's computer: signed in through the system
// browser first, then links from outside reach the running client, or start it.
test.describe.serial('deep links and the sign-in hand-off', () => {
	let backend: Backend;
	let fx: Awaited<ReturnType<typeof desktopFixture>>;
	let browserLog: string;

	const link = 'ostrel://o/p/documents/register?x=1';
	// The host part is dropped; the rest, query included, is the route.
	const route = '/p/documents/register?x=1';

	async function addressOf(shell: DrivenShell): Promise<string> {
		const url = new URL(await shell.session.currentUrl());
		return url.pathname + url.search;
	}

	async function userMenuName(shell: DrivenShell): Promise<string> {
		return shell.session.executeScript<string>('return document.querySelector("[data-testid=user-menu-name]")?.textContent?.trim() ?? "";');
	}

	function options(extra: { env?: Record<string, string>; args?: string[] } = {}) {
		return {
			desktop: fx.desktop,
			profile: fx.profile,
			args: extra.args,
			env: {
				OSTREL_BACKEND_URL: backend.url,
				OSTREL_STAND_IN_EMAIL: 'admin@ostrel.test',
				OSTREL_STAND_IN_BROWSER_LOG: browserLog,
				...extra.env
			}
		};
	}

	test.beforeAll(async () => {
		backend = await startBackend();
		fx = await desktopFixture();
		browserLog = installStandInBrowser(fx.profile, shellBinary);
	});

	test.afterAll(async () => {
		await fx?.dispose();
		await backend?.stop();
	});

	test('signing in with a provider in the system browser signs the client in, and it stays signed in after a restart', async () => {
		test.setTimeout(180_000);
		const first = await startDrivenShell(options({ env: { OSTREL_SINGLE_INSTANCE: '1' } }));
		try {
			await waitFor(async () => (await addressOf(first)).startsWith('/auth?returnTo='), 20_000);
			// Hidden first: the hand-off must bring the window back, as when the user went elsewhere.
			await first.invoke('window.hide');
			await first.session.executeScript(
				`[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Continue with Microsoft').click();`
			);
			// The stand-in browser signs in, the callback page hands over, a second start passes
			// the link to this client, which shows its window and exchanges the token.
			await waitFor(async () => (await addressOf(first)) === '/dashboard', 30_000);
			await waitFor(async () => (await userMenuName(first)) === 'Alex Admin', 20_000);
			expect(await first.invoke<boolean>('window.is_visible')).toBe(true);
			expect(readFileSync(browserLog, 'utf8').trim().split('\n')).toEqual([
				'opened /auth/microsoft',
				'redirected to /auth/native-callback',
				'handed over: 0'
			]);
			// The link came on both channels; a second exchange would have been refused and
			// sent the client back to the sign-in page.
			await sleep(1500);
			expect(await addressOf(first)).toBe('/dashboard');
		} finally {
			await first.close();
		}

		const again = await startDrivenShell(options());
		try {
			await waitFor(async () => (await addressOf(again)) === '/dashboard', 20_000);
			await waitFor(async () => (await userMenuName(again)) === 'Alex Admin', 20_000);
		} finally {
			await again.close();
		}
	});

	test('a second start with a link brings the hidden window to the front on that route', async () => {
		test.setTimeout(120_000);
		const shell = await startDrivenShell(options({ env: { OSTREL_SINGLE_INSTANCE: '1' } }));
		try {
			await waitFor(async () => (await addressOf(shell)) === '/dashboard', 20_000);
			await shell.invoke('window.hide');
			expect(await shell.invoke<boolean>('window.is_visible')).toBe(false);
			const second = startShellProcess({ desktop: fx.desktop, profile: fx.profile, args: [link] });
			expect(await second.exited, second.output()).toEqual({ code: 0, signal: null });
			await waitFor(async () => (await addressOf(shell)) === route, 10_000);
			expect(await shell.invoke<boolean>('window.is_visible')).toBe(true);
			// Both channels carried the link, but it was followed once: one step back leaves it.
			await sleep(500);
			await shell.session.executeScript('history.back();');
			await waitFor(async () => (await addressOf(shell)) === '/dashboard', 10_000);
		} finally {
			await shell.close();
		}
	});

	test('a link that starts the client opens on its route, once', async () => {
		test.setTimeout(120_000);
		// Not the route of the test before: the window reopens on its last tab, and only this
		// address shows that the start link itself was followed.
		const startRoute = '/p/documents/register?x=2';
		const shell = await startDrivenShell(options({ args: [`ostrel://o${startRoute}`] }));
		try {
			await waitFor(async () => (await addressOf(shell)) === startRoute, 20_000);
			// A later full load of the window does not act on the start link again.
			await shell.session.executeScript('location.assign("/dashboard");');
			await waitFor(async () => (await addressOf(shell)) === '/dashboard', 20_000);
			await sleep(1500);
			expect(await addressOf(shell)).toBe('/dashboard');
		} finally {
			await shell.close();
		}
	});
});
