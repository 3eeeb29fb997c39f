import { expect, test } from '@playwright/test';
import { desktopFixture, startDrivenShell, type DrivenShell } from './lib';

test.describe('shell page and bridge', () => {
	let fx: Awaited<ReturnType<typeof desktopFixture>>;
	let shell: DrivenShell;

	test.beforeAll(async () => {
		fx = await desktopFixture();
		shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile });
	});
	test.afterAll(async () => {
		await shell?.close();
		await fx?.dispose();
	});

	test('serves the entry page from the embedded table on the app origin', async () => {
		expect(await shell.session.currentUrl()).toMatch(/^ostrel-app:\/\/localhost\//);
		const page = await shell.session.executeAsyncScript<{ type: string; html: boolean }>(
			`const done = arguments[0];
			 fetch('/some/client/route/').then(async (r) => done({ type: r.headers.get('Content-Type'), html: (await r.text()).includes('<html') }));`
		);
		expect(page.type).toContain('text/html');
		expect(page.html).toBe(true);
	});

	test('the bridge answers with the configuration and window label', async () => {
		expect(await shell.invoke('app.version')).toBe('0.2.2');
		expect(await shell.invoke('app.name')).toBe('Ostrel');
		const globals = await shell.session.executeScript<{ label: string; scheme: string; internals: boolean }>(
			'return { label: window.__OSTREL__.windowLabel, scheme: window.__OSTREL__.config.deepLinkScheme, internals: !!window.__OSTREL_INTERNALS__ };'
		);
		expect(globals).toEqual({ label: 'main', scheme: 'ostrel', internals: true });
	});
});
