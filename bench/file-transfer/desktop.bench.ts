// Single-request upload of 200 MB through the desktop shell (the form body reaches the shell's
// HTTP facility as raw bytes, no base64) against the browser path (an upload request from
// Chromium) to the same backend. Ratio = browser time / shell time (above 1× = the shell is faster).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from '@playwright/test';
import { startBackend } from '../../e2e/lib/backend';
import { desktopFixture, startDrivenShell, waitFor, type DrivenShell } from '../../e2e/desktop/lib';
import { finished, generateFile, harnessBundle, openHarness, type RunSnapshot } from '../../e2e/lib/file-transfer/harness';

const SIZE = 200_000_000;

async function inShell<T>(shell: DrivenShell, body: string, ...args: unknown[]): Promise<T> {
	const reply = await shell.session.executeAsyncScript<{ ok: boolean; value?: T; error?: string }>(
		`const done = arguments[arguments.length - 1];
		 const args = Array.from(arguments).slice(0, -1);
		 Promise.resolve().then(() => (${body})(window.transferHarness, ...args))
		   .then((value) => done({ ok: true, value }), (e) => done({ ok: false, error: String(e && e.message || e) }));`,
		args
	);
	if (!reply.ok) throw new Error(reply.error);
	return reply.value as T;
}

async function shellUpload(backendUrl: string): Promise<number> {
	const fx = await desktopFixture();
	const shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_BACKEND_URL: backendUrl } });
	try {
		await shell.session.setScriptTimeout(300_000);
		await shell.session.executeScript(harnessBundle());
		expect(await inShell<number>(shell, '(h, e, p) => h.signIn(e, p)', 'admin@ostrel.test', 'Ostrel-demo-1')).toBe(200);
		const ids = await inShell<object>(shell, '(h, n) => h.projectTarget(n)', 'Riverside Tower');
		await inShell(shell, "(h, n) => h.generate('file', 'bench-200MB.bin', n)", SIZE);
		await inShell(shell, "(h, t) => h.upload('d', { key: 'documents/bench-desktop-200MB.bin', ...t }, 'file')", ids);
		const run = (await waitFor(async () => {
			const state = await inShell<RunSnapshot>(shell, "(h) => h.state('d')");
			return state.done ? state : undefined;
		}, 600_000, 250)) as RunSnapshot;
		expect(run.error ?? undefined).toBeUndefined();
		return run.milliseconds!;
	} finally {
		await shell.close();
		await fx.dispose();
	}
}

test('single upload of 200 MB: desktop shell against the browser', async ({ page }) => {
	const dir = mkdtempSync(join(tmpdir(), 'ostrel-bench-desktop-'));
	const backend = await startBackend({ seed: 'demo' });
	try {
		const file = await generateFile(dir, 'bench-200MB.bin', SIZE);
		expect((await page.request.post(`${backend.url}/api/auth/login`, { data: { email: 'admin@ostrel.test', password: 'Ostrel-demo-1' } })).ok()).toBe(true);
		const layout = await (await page.request.get(`${backend.url}/api/layout`)).json();
		const project = layout.header.projects.find((p: { name: string }) => p.name === 'Riverside Tower');
		await openHarness(page, backend.url);
		await page.setInputFiles('#file', file.path);
		await page.evaluate(
			(t) => window.transferHarness.upload('b', { key: 'documents/bench-browser-200MB.bin', projectId: t.projectId, organisationId: t.organisationId }),
			{ projectId: String(project.projectId), organisationId: String(project.organisationId) }
		);
		const browserRun = await finished(page, 'b', 600_000);
		expect(browserRun.error).toBeUndefined();
		const browser = browserRun.milliseconds!;
		const shell = await shellUpload(backend.url);
		const mbps = (ms: number) => (SIZE / 1_048_576 / (ms / 1000)).toFixed(0);
		console.log(
			`file-transfer desktop single upload 200 MB: shell ${(shell / 1000).toFixed(2)} s (${mbps(shell)} MiB/s), ` +
				`browser ${(browser / 1000).toFixed(2)} s (${mbps(browser)} MiB/s), ratio ${(browser / shell).toFixed(2)}×`
		);
	} finally {
		await backend.stop();
		rmSync(dir, { recursive: true, force: true });
	}
});
