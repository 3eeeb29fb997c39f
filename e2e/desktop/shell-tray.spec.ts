import { expect, test } from '@playwright/test';
import { busNameOwned, desktopFixture, openQuietPage, startDrivenShell, startShellProcess, trayActivate, trayMenuClick, waitFor } from './lib';

test.describe('tray', () => {
	let fx: Awaited<ReturnType<typeof desktopFixture>>;
	test.beforeEach(async () => {
		fx = await desktopFixture();
	});
	test.afterEach(async () => {
		await fx.dispose();
	});

	test('Quit in the tray menu ends the process with status 0, also while the window is hidden', async () => {
		const shell = startShellProcess({ desktop: fx.desktop, profile: fx.profile });
		try {
			await waitFor(() => busNameOwned(fx.desktop), 20_000, 100);
			await waitFor(async () => (await trayMenuClick(fx.desktop, 'Hide'), true), 20_000, 200);
			await trayMenuClick(fx.desktop, 'Quit');
			const exit = await Promise.race([shell.exited, new Promise((r) => setTimeout(() => r('still running'), 15_000))]);
			expect(exit, shell.output()).toEqual({ code: 0, signal: null });
		} finally {
			shell.kill('SIGKILL');
		}
	});

	test('a primary click shows the hidden window; a secondary click and the menu item Hide do not', async () => {
		// Registered under the application id, where a tray host would find it.
		const shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_SINGLE_INSTANCE: '1' } });
		try {
			await openQuietPage(shell.session);
			const visible = () => shell.invoke<boolean>('window.is_visible');
			await trayMenuClick(fx.desktop, 'Hide');
			await waitFor(async () => !(await visible()), 5000);

			await trayActivate(fx.desktop, 'SecondaryActivate');
			await trayActivate(fx.desktop, 'ContextMenu');
			await new Promise((r) => setTimeout(r, 300));
			expect(await visible()).toBe(false);

			// Answered as a method the item has, not refused as unknown.
			expect(await trayActivate(fx.desktop, 'Activate')).toBeNull();
			await waitFor(visible, 5000);

			await trayMenuClick(fx.desktop, 'Hide');
			await waitFor(async () => !(await visible()), 5000);
			await trayMenuClick(fx.desktop, 'Show Ostrel');
			await waitFor(visible, 5000);
		} finally {
			await shell.close();
		}
	});
});
