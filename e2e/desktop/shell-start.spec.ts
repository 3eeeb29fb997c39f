// Start-up and shut-down of the shell as a plain process, in the release build and in the
// AddressSanitizer build: the tray's fallback and the window state run in both.
import { expect, test } from '@playwright/test';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { asanShellBinary, desktopFixture, shellBinary, startShellProcess, trayItemExported, waitFor, type Desktop } from './lib';

const run = promisify(execFile);

async function xdotool(desktop: Desktop, ...args: string[]): Promise<string> {
	const { stdout } = await run('xdotool', args, { env: { ...process.env, ...desktop.env }, timeout: 10_000 });
	return stdout.trim();
}

const visibleWindow = (desktop: Desktop) => xdotool(desktop, 'search', '--onlyvisible', '--name', '^Ostrel$').catch(() => '');

const builds: { name: string; binary: string; env?: (home: string) => Record<string, string> }[] = [
	{ name: 'release build', binary: shellBinary },
	// Started as a user's session starts it: its own home, the accessibility bus on. Third-party
	// libraries leak at exit; the shell's own faults still abort the run. Fresh heap blocks are
	// zero-filled, so a library that reads past the end of a list handed to it (the tray indicator
	// has done so) fails on every run rather than only when the bytes beyond happen to be zero.
	{
		name: 'AddressSanitizer build',
		binary: asanShellBinary,
		env: (home) => ({ ASAN_OPTIONS: 'detect_leaks=0:malloc_fill_byte=0', HOME: home, NO_AT_BRIDGE: '0' })
	}
];

for (const build of builds) {
	test.describe(build.name, () => {
		test('runs with no tray host, keeps the window state while running, and leaves cleanly on SIGTERM', async () => {
			expect(existsSync(build.binary), `${build.binary} is missing: build it first`).toBe(true);
			const fx = await desktopFixture();
			// An extra window left over from an earlier run.
			mkdirSync(fx.profile.appConfigDir, { recursive: true });
			const stateFile = join(fx.profile.appConfigDir, 'window-state.json');
			writeFileSync(stateFile, JSON.stringify({ 'window-3-1734270000000': { width: 900, height: 700 } }));
			const home = join(fx.profile.root, 'home');
			mkdirSync(home);
			const shell = startShellProcess({ desktop: fx.desktop, profile: fx.profile, binary: build.binary, env: build.env?.(home) });
			try {
				const id = await waitFor(() => visibleWindow(fx.desktop), 30_000, 100);
				// The tray is built once the first page has loaded; with no tray host on the bus the
				// indicator falls back to a status icon a moment later. Both must be survived.
				await waitFor(async () => (await trayItemExported(fx.desktop)) || shell.proc.exitCode !== null || shell.proc.signalCode !== null, 30_000, 100);
				await new Promise((r) => setTimeout(r, 3000));
				expect({ code: shell.proc.exitCode, signal: shell.proc.signalCode }, shell.output()).toEqual({ code: null, signal: null });

				await xdotool(fx.desktop, 'windowsize', id.split('\n')[0], '1000', '700');
				const saved = () => {
					try {
						return JSON.parse(readFileSync(stateFile, 'utf8'));
					} catch {
						return null;
					}
				};
				// Written while the program runs, not only when it quits. (The size kept is the
				// window's own, inside the frame the toolkit draws around it.)
				const resized = await waitFor(() => {
					const main = saved()?.main;
					return main && main.width <= 1000 && main.width > 900 && main.height <= 700 && main.height > 600 ? main : null;
				}, 10_000, 100).catch(() => {
					throw new Error(`window state not written: ${JSON.stringify(saved())}; shell exit ${shell.proc.exitCode ?? shell.proc.signalCode}, output:\n${shell.output()}`);
				});
				expect(resized).toMatchObject({ maximized: false, fullscreen: false });
				expect(Object.keys(saved())).toEqual(['main']);

				shell.kill('SIGTERM');
				const exit = await Promise.race([shell.exited, new Promise((r) => setTimeout(() => r('still running'), 20_000))]);
				expect(exit, shell.output()).toEqual({ code: 0, signal: null });
				expect(shell.output()).not.toMatch(/CRITICAL|AddressSanitizer|runtime error/);
			} finally {
				shell.kill('SIGKILL');
				await fx.dispose();
			}
		});
	});
}
