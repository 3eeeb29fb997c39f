import { expect, test } from '@playwright/test';
import { startBackend, type Backend } from '../lib/backend';
import { waitFor, type DrivenShell } from './lib';
import {
	clickInPage,
	ctrlClick,
	middleClick,
	signInToDemoProject,
	storedTabs,
	stripState,
	useTitleBarShell
} from './titlebar-support';

test.describe('links and tabs, signed in to a real backend', () => {
	const ctx = useTitleBarShell();
	let backend: Backend;
	let shell: DrivenShell;

	test.beforeEach(async () => {
		backend = await startBackend();
	});
	test.afterEach(async () => {
		await backend?.stop();
	});

	test('Ctrl+click and middle click open app links in background tabs; other links stay links', async () => {
		shell = await ctx.start({ OSTREL_BACKEND_URL: backend.url });
		const { organisationId, projectId } = await signInToDemoProject(shell.session, backend.url);
		const register = `/${organisationId}/${projectId}/documents/register`;
		const start = await stripState(shell.session);

		await shell.session.executeScript(
			`const add = (id, href, text) => {
			   const link = Object.assign(document.createElement('a'), { id, href, textContent: text });
			   link.style.cssText = 'position:fixed;left:' + (40 + 200 * document.querySelectorAll('a[id^=probe]').length) + 'px;top:300px;z-index:99999;padding:8px;background:#ff0';
			   link.addEventListener('click', (event) => {
			     window.__probeDefaultPrevented = event.defaultPrevented;
			     event.preventDefault();
			   });
			   document.body.append(link);
			 };
			 add('probe-app', arguments[0], '  Register  ');
			 add('probe-away', 'https://ostrel.example/help', 'Help site');`,
			[register]
		);

		await ctrlClick(shell.session, '#probe-app');
		await waitFor(async () => (await stripState(shell.session)).titles.length === start.titles.length + 1, 5000);
		await middleClick(shell.session, ctx.desktop.display, '#probe-app');
		await waitFor(async () => (await stripState(shell.session)).titles.length === start.titles.length + 2, 5000);
		const opened = await stripState(shell.session);
		expect(opened.titles.slice(-2)).toEqual(['Register', 'Register']);
		expect(opened.active).toBe(start.active);
		expect(opened.address).toBe(start.address);
		expect((await storedTabs(shell.session))?.tabs.slice(-2).map((tab) => tab.url)).toEqual([register, register]);

		await ctrlClick(shell.session, '#probe-away');
		expect(await shell.session.executeScript('return window.__probeDefaultPrevented;')).toBe(false);
		expect((await stripState(shell.session)).titles).toHaveLength(start.titles.length + 2);

		// Switching to the new tab loads the real page; its address stays the tab's.
		await clickInPage(shell.session, `[data-titlebar] [role=tab]:nth-child(${start.titles.length + 1})`);
		await waitFor(async () => (await stripState(shell.session)).address === register, 15_000);
		await waitFor(async () => {
			const stored = await storedTabs(shell.session);
			return stored?.activeTabId === stored?.tabs[start.titles.length].id;
		}, 5000);
	});
});
