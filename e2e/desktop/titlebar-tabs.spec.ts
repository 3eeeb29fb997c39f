import { expect, test } from '@playwright/test';
import { waitFor, type DrivenShell } from './lib';
import {
	clickInPage,
	CONTROL,
	pressKeys,
	storedTabs,
	stripState,
	type StripState,
	useTitleBarShell
} from './titlebar-support';

test.describe('title bar tabs', () => {
	const ctx = useTitleBarShell();
	let shell: DrivenShell;

	const strip = () => stripState(shell.session);
	const settle = (check: (state: StripState) => boolean) => waitFor(async () => check(await strip()), 10_000);

	test('Ctrl+T opens an active tab at the dashboard and Ctrl+W closes it again', async () => {
		shell = await ctx.start();
		const first = await strip();
		expect(first.titles).toHaveLength(1);

		await pressKeys(shell.session, CONTROL, 't');
		await settle((s) => s.titles.length === 2);
		const opened = await strip();
		expect(opened.titles[1]).toBe('Dashboard');
		expect(opened.active).toBe(1);
		const stored = await storedTabs(shell.session);
		expect(stored?.tabs.map((tab) => tab.url)).toEqual([expect.any(String), '/dashboard']);
		expect(stored?.activeTabId).toBe(stored?.tabs[1].id);

		await pressKeys(shell.session, CONTROL, 'w');
		await settle((s) => s.titles.length === 1);
		expect((await strip()).active).toBe(0);
		expect((await storedTabs(shell.session))?.tabs).toHaveLength(1);
	});

	test('three tabs survive a restart and the active one is shown again', async () => {
		shell = await ctx.start();
		await pressKeys(shell.session, CONTROL, 't');
		await settle((s) => s.titles.length === 2);
		// Ctrl+, leaves the dashboard; the navigation is recorded on the active (second) tab.
		await pressKeys(shell.session, CONTROL, ',');
		await waitFor(async () => (await storedTabs(shell.session))?.tabs[1].url.startsWith('/settings'), 10_000);
		await clickInPage(shell.session, '[data-titlebar] button[aria-label="New tab"]');
		await settle((s) => s.titles.length === 3 && s.active === 2 && s.address === '/dashboard');
		await clickInPage(shell.session, '[data-titlebar] [role=tab]:nth-child(2)');
		await settle((s) => s.active === 1 && s.address.startsWith('/settings'));
		const before = await storedTabs(shell.session);
		// The first tab is the start address: the sign-in page here, as no session is stored.
		expect(before?.tabs.map((tab) => tab.url)).toEqual([expect.any(String), before?.tabs[1].url, '/dashboard']);
		await shell.close();

		shell = await ctx.start();
		await settle((s) => s.titles.length === 3 && s.address === before!.tabs[1].url);
		expect((await strip()).active).toBe(1);
		expect(await storedTabs(shell.session)).toEqual(before);
		// The window opened at the restored tab: no start page was shown first to go back to.
		expect(await shell.session.executeScript<number>('return history.length;')).toBe(1);
	});
});
