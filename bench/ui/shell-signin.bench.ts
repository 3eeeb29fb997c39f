// In the shell: time from starting `ostrel` to the sign-in form taking input, against a bare
// WebKitGTK window (build/bench/bare-window) loading the same index.html from a file, from its
// start to its first load-finished. Runs alternate. Run through Playwright's runner (see ./run)
// so it can use the desktop test library; it prints its figure and asserts nothing.
//
// The shell is started by WebKitWebDriver. Its figure runs from the shell process's own start
// (read from /proc, in clock ticks), so the driver's session set-up before it is left out, as it
// has no counterpart in the bare window's run.
import { test } from '@playwright/test';
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, realpathSync } from 'node:fs';
import { join } from 'node:path';
import { startBackend } from '../../e2e/lib/backend';
import { Driver, desktopFixture, environmentFor, killGroup, repoRoot, shellBinary, waitFor } from '../../e2e/desktop/lib';

const RUNS = Number(process.env.OSTREL_BENCH_RUNS ?? 5);
const bareWindow = join(repoRoot, 'build/bench/bare-window');
const uiIndex = join(repoRoot, 'ui/build/index.html');

// Kernel clock ticks per second for /proc/<pid>/stat's start time; 100 on every Linux build here.
const CLOCK_TICKS = 100;

/** Wall-clock milliseconds at which the newest running process of `binary` started. */
function processStartedAt(binary: string): number {
	// /proc/stat's btime is whole seconds; the uptime read now places boot to 10 ms.
	const bootedAt = Date.now() - Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
	const target = realpathSync(binary);
	let newest = -1;
	for (const entry of readdirSync('/proc')) {
		if (!/^\d+$/.test(entry)) continue;
		try {
			if (realpathSync(`/proc/${entry}/exe`) !== target) continue;
			const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
			const ticks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
			newest = Math.max(newest, ticks);
		} catch {
			// ended meanwhile, or not ours to read
		}
	}
	if (newest < 0) throw new Error(`no running ${binary}`);
	return bootedAt + (newest / CLOCK_TICKS) * 1000;
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

test('sign-in form interactive in the shell, against a bare window', async () => {
	test.setTimeout(600_000);
	const backend = await startBackend({ seed: 'none' });
	const fx = await desktopFixture();
	const options = { desktop: fx.desktop, profile: fx.profile, env: { OSTREL_BACKEND_URL: backend.url } };

	// Where the shell's time goes: before its page's navigation starts, and from there to the form.
	const beforeNavigation: number[] = [];

	async function shellSeconds(): Promise<number> {
		const driver = await Driver.start(environmentFor(options));
		try {
			const session = await driver.newSession(shellBinary, []);
			try {
				const started = processStartedAt(shellBinary);
				const [origin, interactiveAt] = await waitFor(
					() =>
						session.executeScript<[number, number] | null>(
							`const mark = performance.getEntriesByName('sign-in-interactive')[0];
							 return mark ? [performance.timeOrigin, performance.timeOrigin + mark.startTime] : null;`
						),
					60_000,
					20
				);
				beforeNavigation.push((origin - started) / 1000);
				return (interactiveAt - started) / 1000;
			} finally {
				await session.delete();
			}
		} finally {
			await driver.stop();
		}
	}

	async function bareSeconds(): Promise<number> {
		const started = process.hrtime.bigint();
		const child = spawn(bareWindow, [`file://${uiIndex}`], {
			env: { ...process.env, ...environmentFor(options) },
			detached: true,
			stdio: ['ignore', 'pipe', 'pipe']
		});
		try {
			return await new Promise<number>((resolve, reject) => {
				const timer = setTimeout(() => reject(new Error('the bare window did not load')), 60_000);
				child.stdout.on('data', (data) => {
					if (/^loaded$/m.test(String(data))) {
						clearTimeout(timer);
						resolve(Number(process.hrtime.bigint() - started) / 1e9);
					}
				});
			});
		} finally {
			killGroup(child);
		}
	}

	try {
		await shellSeconds(); // fills the page cache for both programs' libraries
		beforeNavigation.length = 0;
		const shell: number[] = [];
		const bare: number[] = [];
		for (let i = 0; i < RUNS; i++) {
			if (i % 2 === 0) {
				bare.push(await bareSeconds());
				shell.push(await shellSeconds());
			} else {
				shell.push(await shellSeconds());
				bare.push(await bareSeconds());
			}
		}
		console.log(
			`shell start to sign-in form interactive (median of ${RUNS}): ${median(shell).toFixed(3)} s; ` +
				`bare window start to load-finished ${median(bare).toFixed(3)} s; ratio ${(median(shell) / median(bare)).toFixed(2)}x`
		);
		console.log(
			`of the shell's time, before its page's navigation starts (median): ${median(beforeNavigation).toFixed(3)} s; ` +
				`runs: shell ${shell.map((t) => t.toFixed(2)).join(' ')}, bare ${bare.map((t) => t.toFixed(2)).join(' ')}`
		);
	} finally {
		await fx.dispose();
		await backend.stop();
	}
});
