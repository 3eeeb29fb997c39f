import { expect, test } from '@playwright/test';
import { desktopFixture, openQuietPage, startDrivenShell, startShellProcess, type DrivenShell } from './lib';

// The first shell runs under WebDriver but registers as the single instance, so that a
// second plain start hands its arguments over to it.
test.describe('second start of the program', () => {
	let fx: Awaited<ReturnType<typeof desktopFixture>>;
	let shell: DrivenShell;

	test.beforeAll(async () => {
		fx = await desktopFixture();
		shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_SINGLE_INSTANCE: '1' } });
		await openQuietPage(shell.session);
		await shell.session.executeAsyncScript(
			`const done = arguments[0];
			 window.__received = [];
			 window.__lists = [];
			 Promise.all([
			   window.__OSTREL__.listen('deep-link-received', (e) => window.__received.push(e.payload)),
			   window.__OSTREL__.listen('deep-link-new-url', (e) => window.__lists.push(e.payload))
			 ]).then(() => done(null));`
		);
	});
	test.afterAll(async () => {
		await shell?.close();
		await fx?.dispose();
	});

	async function secondStart(args: string[]) {
		await shell.invoke('window.hide');
		await shell.session.executeScript('window.__received = []; window.__lists = [];');
		const second = startShellProcess({ desktop: fx.desktop, profile: fx.profile, args });
		const exit = await second.exited;
		expect(exit, second.output()).toEqual({ code: 0, signal: null });
		// Events arrive through the page's event loop, after the hand-over returned.
		await new Promise((r) => setTimeout(r, 300));
		return {
			received: await shell.session.executeScript<string[]>('return window.__received;'),
			lists: await shell.session.executeScript<string[][]>('return window.__lists;'),
			visible: await shell.invoke<boolean>('window.is_visible')
		};
	}

	test('a sign-in hand-off URL shows the hidden window and is emitted once on each channel, exactly', async () => {
		const url = 'ostrel://oauth-callback?token=t0k%2Ben&returnTo=%2Fdashboard';
		expect(await secondStart([url])).toEqual({ received: [url], lists: [[url]], visible: true });
		expect(await shell.invoke('deep_link.get_current')).toEqual([url]);
	});

	test('two matching arguments are emitted in argument order, and together as one list; others are ignored', async () => {
		const a = 'ostrel://first/path?x=1';
		const b = 'ostrel://second';
		expect(await secondStart([a, '--flag', 'https://example.com', b])).toEqual({ received: [a, b], lists: [[a, b]], visible: true });
	});

	test('the scheme with fewer than two slashes emits nothing; no arguments only shows the window', async () => {
		expect(await secondStart(['ostrel:/oauth-callback?token=x', 'ostrel:x'])).toEqual({ received: [], lists: [], visible: true });
		expect(await secondStart([])).toEqual({ received: [], lists: [], visible: true });
	});
});
