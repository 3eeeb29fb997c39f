import { expect, test } from '@playwright/test';
import { startBackend, type Backend } from '../lib/backend';
import { harnessBundle, type RunSnapshot } from '../lib/file-transfer/harness';
import { desktopFixture, startDrivenShell, waitFor, type DrivenShell } from './lib';

// Runs the UI's file transfer module inside the real shell: a file made in the web view goes
// to the backend through the shell's HTTP facility, which holds the session.
async function inPage<T>(shell: DrivenShell, body: string, ...args: unknown[]): Promise<T> {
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

test.describe('file transfer on the desktop', () => {
	test.describe.configure({ timeout: 180_000 });
	let fx: Awaited<ReturnType<typeof desktopFixture>>;
	let backend: Backend;

	test.beforeAll(async () => {
		fx = await desktopFixture();
		backend = await startBackend({ seed: 'demo' });
	});
	test.afterAll(async () => {
		await backend?.stop();
		await fx?.dispose();
	});

	test('a single upload goes through the shell with the pulsing bar and comes back intact', async () => {
		const shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_BACKEND_URL: backend.url } });
		try {
			await shell.session.setScriptTimeout(120_000);
			await shell.session.executeScript(harnessBundle());
			expect(await inPage<string>(shell, '(h) => h.platform()')).toBe('desktop');
			expect(await inPage<number>(shell, '(h, e, p) => h.signIn(e, p)', 'admin@ostrel.test', 'Ostrel-demo-1')).toBe(200);
			const ids = await inPage<{ projectId: string; organisationId: string }>(shell, '(h, n) => h.projectTarget(n)', 'Riverside Tower');

			const sha = await inPage<string>(shell, "(h) => h.generate('file', 'level 3 plan.pdf', 5000000)");
			const key = await inPage<string>(
				shell,
				"(h) => h.transfer.storageKeys.document(h.transfer.createUploadId(), 'level 3 plan.pdf')"
			);
			await inPage(shell, "(h, key, t) => h.upload('d', { key, ...t }, 'file')", key, ids);
			const run = (await waitFor(async () => {
				const state = await inPage<RunSnapshot>(shell, "(h) => h.state('d')");
				return state.done ? state : undefined;
			}, 120_000, 200)) as RunSnapshot;

			expect(run.error ?? undefined).toBeUndefined();
			expect(typeof run.reference?.documentId).toBe('string');
			// The shell reports no progress: the bar pulses (−1) for the whole transfer, then ends.
			expect(run.progressSeen[0]).toBe(-1);
			expect(run.progressSeen.filter((p) => p !== -1)).toEqual([100]);
			expect(run.speedSeen).toBe(false);

			const back = await inPage<{ status: number; sha256: string }>(
				shell,
				"(h, key) => h.fetchDigest(h.transfer.storedFilePath(key, 'download'))",
				key
			);
			expect(back).toEqual({ status: 200, sha256: sha });
		} finally {
			await shell.close();
		}
	});
});
