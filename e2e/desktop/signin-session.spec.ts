import { expect, test } from '@playwright/test';
import { startBackend, type Backend } from '../lib/backend';
import { desktopFixture, startDrivenShell, waitFor, type DrivenShell, pathOf } from './lib';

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
		} finally {
			await second.close();
		}
	});
});
