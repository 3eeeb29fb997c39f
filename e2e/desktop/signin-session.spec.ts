import { expect, test } from '@playwright/test';
import { startBackend, type Backend } from '../lib/backend';
import { desktopFixture, startDrivenShell, waitFor, type DrivenShell, pathOf } from './lib';

/** The address the window's current document was loaded from (client-side routing keeps it). */
async function documentAddress(shell: DrivenShell): Promise<string> {
	return shell.session.executeScript<string>('return performance.getEntriesByType("navigation")[0].name;');
}

async function userMenuName(shell: DrivenShell): Promise<string> {
	return shell.session.executeScript<string>(
		'return document.querySelector("[data-testid=user-menu-name]")?.textContent?.trim() ?? "";'
	);
}

test.describe('desktop sign-in', () => {
	let backend: Backend;
	let fx: Awaited<ReturnType<typeof desktopFixture>>;

	test.beforeAll(async () => {
		backend = await startBackend();
		fx = await desktopFixture();
	});

	test.afterAll(async () => {
		await fx?.dispose();
		await backend?.stop();
	});

	test('signing in inside the shell survives quitting and starting again', async () => {
		test.setTimeout(180_000);
		const options = { desktop: fx.desktop, profile: fx.profile, env: { OSTREL_BACKEND_URL: backend.url } };

		const first = await startDrivenShell(options);
		try {
			await waitFor(async () => (await pathOf(first)) === '/auth', 20_000);
			expect(await first.session.currentUrl()).toContain('returnTo=');
			// With no session in its jar the shell opens the sign-in document itself, rather than
			// the start page that would load the whole application only to send the user on.
			expect(await documentAddress(first)).toBe('ostrel-app://localhost/auth?returnTo=%2F');
			await first.session.sendKeys(await first.session.findElement('#email'), 'admin@ostrel.test');
			await first.session.sendKeys(await first.session.findElement('#password'), 'Ostrel-demo-1');
			await first.session.click(await first.session.findElement('button[type=submit]'));
			await waitFor(async () => (await pathOf(first)) === '/dashboard', 20_000);
			await waitFor(async () => (await userMenuName(first)) === 'Alex Admin', 20_000);
			// The session cookie lives in the shell's jar; the web view's own origin holds none.
			expect(await first.session.executeScript<string>('return document.cookie;')).not.toMatch(/session/i);
		} finally {
			await first.close();
		}

		const second = await startDrivenShell(options);
		try {
			await waitFor(async () => (await pathOf(second)) === '/dashboard', 20_000);
			await waitFor(async () => (await userMenuName(second)) === 'Alex Admin', 20_000);
			// With a session it opens the start page, which leads on to the dashboard.
			expect(await documentAddress(second)).toBe('ostrel-app://localhost/');
		} finally {
			await second.close();
		}
	});
});
