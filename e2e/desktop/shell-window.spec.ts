import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { desktopFixture, invokeIn, openQuietPage, startDrivenShell, startShellProcess, startTestServer, waitFor, type DrivenShell, type TestServer } from './lib';

const APP = 'ostrel-app://localhost/';

test.describe('main window and permission set', () => {
	let fx: Awaited<ReturnType<typeof desktopFixture>>;
	let server: TestServer;
	let shell: DrivenShell;

	test.beforeAll(async () => {
		fx = await desktopFixture();
		server = await startTestServer({
			'/page': (_req, res) => res.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><title>foreign</title><p>foreign</p>')
		});
		shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_BACKEND_URL: server.url } });
		await openQuietPage(shell.session);
	});
	test.afterAll(async () => {
		await shell?.close();
		await server?.close();
		await fx?.dispose();
	});

	test('a first start opens the undecorated main window at 1200 x 800', async () => {
		expect(await shell.invoke('window.outer_size')).toEqual({ width: 1200, height: 800 });
		expect(await shell.invoke('window.inner_size')).toEqual({ width: 1200, height: 800 });
		expect(await shell.invoke('window.title')).toBe('Ostrel');
		expect(await shell.invoke('window.all')).toEqual(['main']);
	});

	test('the window cannot be made smaller than 800 x 600', async () => {
		await shell.session.setWindowRect({ width: 500, height: 400 });
		await new Promise((r) => setTimeout(r, 300));
		const size = await shell.invoke<{ width: number; height: number }>('window.outer_size');
		expect(size.width).toBeGreaterThanOrEqual(800);
		expect(size.height).toBeGreaterThanOrEqual(600);
		await shell.session.setWindowRect({ width: 1200, height: 800 });
	});

	test('the page gets a real language even when the environment locale is C', async () => {
		const lang = await shell.session.executeScript<string>('return navigator.language;');
		expect(lang).not.toBe('C');
		expect(() => new Intl.NumberFormat(lang)).not.toThrow();
	});

	test('a page of another origin gets no bridge and its calls are refused', async () => {
		await shell.session.navigate(`${server.url}/page`);
		const foreign = await shell.session.executeAsyncScript<{ globals: boolean; call: string }>(
			`const done = arguments[0];
			 fetch('${APP}__ostrel__/invoke/window.hide', { method: 'POST', headers: { 'X-Ostrel-Args': '%7B%7D' } })
			   .then(async (r) => done({ globals: !!(window.__OSTREL__ || window.__OSTREL_INTERNALS__), call: r.ok ? 'ok' : await r.text() }),
			         (e) => done({ globals: !!(window.__OSTREL__ || window.__OSTREL_INTERNALS__), call: 'failed: ' + e.message }));`
		);
		expect(foreign.globals).toBe(false);
		expect(foreign.call).not.toBe('ok');
		await openQuietPage(shell.session);
		// The refused hide had no effect.
		expect(await shell.invoke('window.is_visible')).toBe(true);
	});

	test('unknown commands are refused with an error naming the command', async () => {
		await expect(shell.invoke('shell.execute', { program: 'sh' })).rejects.toThrow('command not allowed: shell.execute');
	});

	test('a window labelled "window-" with counter and time stamp may call commands like main', async () => {
		const label = `window-1-${Date.now()}`;
		await shell.invoke('window.create', { label, url: '/favicon.svg', width: 900, height: 700 });
		expect(await shell.invoke('window.all')).toEqual(expect.arrayContaining(['main', label]));
		await expect(shell.invoke('window.create', { label: 'other', url: '/' })).rejects.toThrow('window-');

		const handles = await waitFor(async () => {
			const h = await shell.session.windowHandles();
			return h.length === 2 ? h : null;
		});
		const labelOf = async (handle: string) => {
			await shell.session.switchToWindow(handle);
			return waitFor(() => shell.session.executeScript<string | null>('return document.readyState === "complete" && window.__OSTREL__ ? window.__OSTREL__.windowLabel : null'));
		};
		const labels = [await labelOf(handles[0]), await labelOf(handles[1])];
		// Sorted on a copy: `labels` must stay in the order of `handles`.
		expect([...labels].sort()).toEqual(['main', label].sort());
		const mainHandle = handles[labels.indexOf('main')];
		await shell.session.switchToWindow(handles[labels.indexOf(label)]);
		try {
			expect(await invokeIn(shell.session, 'app.name')).toBe('Ostrel');
			expect(await invokeIn(shell.session, 'window.title')).toBe('Ostrel');
			// The window destroys itself on an event sent from main, so that no script result is
			// ever awaited from a window while it goes away.
			await shell.session.executeAsyncScript(
				`const done = arguments[0];
				 window.__OSTREL__.listen('test-destroy', () => void window.__OSTREL__.invoke('window.destroy')).then(() => done(null));`
			);
		} finally {
			await shell.session.switchToWindow(mainHandle);
		}
		await shell.invoke('event.emit', { event: 'test-destroy', payload: null, target: label });
		await waitFor(async () => (await shell.invoke<string[]>('window.all')).length === 1);
		// Its label is never used again, so the window state keeps nothing of it.
		await shell.invoke('window_state.save');
		const state = JSON.parse(readFileSync(await shell.invoke<string>('window_state.filename'), 'utf8'));
		expect(Object.keys(state)).toEqual(['main']);
	});

	test('close interception turns a close into an event; without it the window closes', async () => {
		await shell.session.executeAsyncScript(
			`const done = arguments[0];
			 window.__closes = 0;
			 window.__OSTREL__.listen('window-close-requested', () => window.__closes++)
			   .then(() => window.__OSTREL__.invoke('window.intercept_close', { enabled: true })).then(() => done(null));`
		);
		await shell.invoke('window.close');
		await waitFor(() => shell.session.executeScript<number>('return window.__closes;'));
		expect(await shell.invoke('window.is_visible')).toBe(true);
		await shell.invoke('window.intercept_close', { enabled: false });

		// The other half on extra windows, so that main stays: once the page switches
		// interception off, or a new page is loaded, a close closes the window.
		const ways = [
			{ name: 'switched off', end: `window.__OSTREL__.invoke('window.intercept_close', { enabled: false })` },
			{ name: 'a new page load', end: 'location.reload()' }
		];
		for (const way of ways) {
			const label = `window-9-${Date.now()}`;
			const [mainHandle] = await shell.session.windowHandles();
			await shell.invoke('window.create', { label, url: '/favicon.svg' });
			const handle = await waitFor(async () => (await shell.session.windowHandles()).find((h) => h !== mainHandle) ?? null);
			await shell.session.switchToWindow(handle);
			const ready = () =>
				waitFor(() => shell.session.executeScript<boolean>('return document.readyState === "complete" && !!window.__OSTREL__ && !window.__old;'));
			try {
				await ready();
				await invokeIn(shell.session, 'window.intercept_close', { enabled: true });
				await shell.session.executeScript(`window.__old = true; ${way.end}; return null;`);
				if (way.end === 'location.reload()') await ready();
				// Closing as the user does, asked for from main so that no script waits on a window
				// that goes away.
				await shell.session.executeAsyncScript(
					`const done = arguments[0];
					 window.__OSTREL__.listen('test-close', () => void window.__OSTREL__.invoke('window.close')).then(() => done(null));`
				);
			} finally {
				await shell.session.switchToWindow(mainHandle);
			}
			await shell.invoke('event.emit', { event: 'test-close', payload: null, target: label });
			await waitFor(async () => !(await shell.invoke<string[]>('window.all')).includes(label), 5000).catch(() => {
				throw new Error(`the window stayed open after ${way.name}`);
			});
		}
	});
});

test.describe('state kept across restarts', () => {
	test('local storage and the window size survive a restart', async () => {
		const fx = await desktopFixture();
		try {
			// Extra windows of an earlier run are forgotten: their labels never come back.
			mkdirSync(fx.profile.appConfigDir, { recursive: true });
			writeFileSync(join(fx.profile.appConfigDir, 'window-state.json'), JSON.stringify({ 'window-2-1734270000000': { width: 900, height: 700 } }));
			const first = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile });
			await openQuietPage(first.session);
			await first.session.executeScript('localStorage.setItem("theme", "dark");');
			await first.session.setWindowRect({ width: 1000, height: 700 });
			await waitFor(async () => (await first.invoke<{ width: number }>('window.outer_size')).width === 1000);
			await first.close();

			const state = JSON.parse(readFileSync(join(fx.profile.appConfigDir, 'window-state.json'), 'utf8'));
			expect(state.main).toMatchObject({ width: 1000, height: 700, maximized: false, fullscreen: false, decorated: false });
			expect(Object.keys(state)).toEqual(['main']);

			const second = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile });
			try {
				await openQuietPage(second.session);
				expect(await second.session.executeScript('return localStorage.getItem("theme");')).toBe('dark');
				expect(await second.invoke('window.outer_size')).toEqual({ width: 1000, height: 700 });
			} finally {
				await second.close();
			}
		} finally {
			await fx.dispose();
		}
	});
});

test.describe('a page whose web process dies', () => {
	test('is loaded again in a new web process, with a warning', async () => {
		const fx = await desktopFixture();
		const shell = startShellProcess({ desktop: fx.desktop, profile: fx.profile });
		const webProcesses = () => {
			try {
				return execFileSync('pgrep', ['-P', String(shell.proc.pid), '-f', 'WebKitWebProcess'], { encoding: 'utf8' })
					.split('\n')
					.filter(Boolean);
			} catch {
				return [];
			}
		};
		try {
			const first = await waitFor(() => (webProcesses().length > 0 ? webProcesses() : null), 20_000);
			await new Promise((r) => setTimeout(r, 1500));
			for (const pid of first) process.kill(Number(pid), 'SIGKILL');
			await waitFor(() => shell.output().includes('the page of window main crashed; loading it again'), 10_000);
			await waitFor(() => webProcesses().some((pid) => !first.includes(pid)), 10_000);
			expect(shell.proc.exitCode, shell.output()).toBeNull();
		} finally {
			shell.kill();
			await shell.exited;
			await fx.dispose();
		}
	});
});
