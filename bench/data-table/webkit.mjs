// The same interactions in WebKitGTK inside the shell itself (its release build, started
// with --automation), driven through WebKitWebDriver under a private Xvfb display and
// session bus. Without a built shell, WebKitGTK's MiniBrowser (same engine) stands in.
// Skips with a note when a piece is missing.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

const SHELL = fileURLToPath(new URL('../../build/shell/ostrel', import.meta.url));
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const BROWSER = process.env.BENCH_WEBKIT_BINARY ?? (existsSync(SHELL) ? SHELL : MINIBROWSER);
const BROWSER_ARGS = BROWSER === MINIBROWSER ? ['--automation', '--geometry=1280x900'] : ['--automation'];
const DRIVER = '/usr/bin/WebKitWebDriver';

async function until(check, what, seconds = 10) {
	for (let i = 0; i < seconds * 10; i++) {
		if (await check().catch(() => false)) return;
		await sleep(100);
	}
	throw new Error(`timed out waiting for ${what}`);
}

function start(command, args, env) {
	return spawn(command, args, { env: { ...process.env, ...env }, stdio: 'ignore', detached: true });
}

function stop(child) {
	if (child && child.exitCode === null) process.kill(-child.pid, 'SIGTERM');
}

export async function runWebKit({ address, script, sizes, reps, interactions, report }) {
	if (![BROWSER, DRIVER, '/usr/bin/Xvfb', '/usr/bin/dbus-run-session'].every(existsSync)) {
		console.log('webkitgtk  skipped: WebKitWebDriver, MiniBrowser, Xvfb or dbus-run-session missing');
		return;
	}
	const display = `:${90 + (process.pid % 100)}`;
	const port = 4400 + (process.pid % 500);
	// The shell keeps its state under the XDG folders: a throwaway home leaves the user's alone.
	const home = mkdtempSync(join(tmpdir(), 'ostrel-bench-'));
	const xvfb = start('Xvfb', [display, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset']);
	const driver = start('dbus-run-session', ['--', DRIVER, `--port=${port}`], {
		DISPLAY: display,
		XDG_DATA_HOME: join(home, 'data'),
		XDG_CONFIG_HOME: join(home, 'config'),
		XDG_CACHE_HOME: join(home, 'cache')
	});
	console.log(`webkitgtk  in ${BROWSER === SHELL ? 'the shell' : BROWSER}`);
	const base = `http://127.0.0.1:${port}`;
	const call = async (method, path, body) => {
		const response = await fetch(base + path, {
			method,
			headers: { 'content-type': 'application/json' },
			body: body === undefined ? undefined : JSON.stringify(body)
		});
		const json = await response.json();
		if (!response.ok) throw new Error(JSON.stringify(json.value));
		return json.value;
	};
	let session;
	try {
		await until(async () => (await fetch(`${base}/status`)).ok, 'WebKitWebDriver');
		({ sessionId: session } = await call('POST', '/session', {
			capabilities: {
				alwaysMatch: {
					'webkitgtk:browserOptions': { binary: BROWSER, args: BROWSER_ARGS }
				}
			}
		}));
		const run = (body, args = []) =>
			call('POST', `/session/${session}/execute/async`, {
				script: `const done = arguments[arguments.length - 1]; (${body})(...arguments).then(done, (e) => done({ error: String(e) }));`,
				args
			});
		await call('POST', `/session/${session}/timeouts`, { script: 600_000 });
		await call('POST', `/session/${session}/window/rect`, { width: 1280, height: 900 }).catch(() => {});
		for (const rows of sizes) {
			await call('POST', `/session/${session}/url`, { url: address(rows) });
			await until(
				async () => (await run('async () => document.querySelectorAll("tbody tr").length')) > 0,
				'the table',
				// 100,000 generated rows take a while on a busy machine.
				120
			);
			await call('POST', `/session/${session}/execute/sync`, { script, args: [] });
			await run('async () => window.tableBench.settle()');
			for (const [name, label] of interactions) {
				const r = await run('async (n, reps) => window.tableBench.run(n, reps)', [name, reps]);
				if (r.error) throw new Error(r.error);
				report('webkitgtk', rows, name, label, r);
			}
		}
	} catch (error) {
		console.log(`webkitgtk  failed: ${error.message}`);
	} finally {
		if (session) await call('DELETE', `/session/${session}`).catch(() => {});
		stop(driver);
		stop(xvfb);
		rmSync(home, { recursive: true, force: true });
	}
}
