// Starting the shell: under WebDriver, or as a plain process.
import { spawn, type ChildProcess } from 'node:child_process';
import { startDesktop, type Desktop } from './desktop';
import { createProfile, shellBinary, shellEnv, type Profile } from './profile';
import { killGroup, waitFor } from './util';
import { Driver, type Session } from './webdriver';

export interface ShellOptions {
	desktop: Desktop;
	profile: Profile;
	/** Extra environment, e.g. { OSTREL_BACKEND_URL: 'http://127.0.0.1:1234' }. */
	env?: Record<string, string | undefined>;
	args?: string[];
	/** The program to start; the release build by default. */
	binary?: string;
}

export interface DrivenShell {
	driver: Driver;
	session: Session;
	/** Runs `window.__OSTREL__.invoke(command, args)` in the page. */
	invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
	/** Ends the session (the shell exits) and stops the driver. */
	close(): Promise<void>;
}

export interface ShellProcess {
	proc: ChildProcess;
	output: () => string;
	exited: Promise<{ code: number | null; signal: NodeJS.Signals | null }>;
	kill(signal?: NodeJS.Signals): void;
}

export function environmentFor(options: ShellOptions): Record<string, string> {
	return shellEnv(options.desktop.env, options.profile.env, options.env ?? {});
}

/** Starts the shell through WebKitWebDriver and waits until the app page has loaded. */
export async function startDrivenShell(options: ShellOptions): Promise<DrivenShell> {
	const driver = await Driver.start(environmentFor(options));
	let session: Session;
	try {
		session = await driver.newSession(options.binary ?? shellBinary, options.args ?? []);
	} catch (error) {
		await driver.stop();
		throw new Error(`${String(error)}\n${driver.log.join('')}`);
	}
	await session.setScriptTimeout(30_000);
	await waitFor(() => session.executeScript<boolean>('return document.readyState === "complete" && !!window.__OSTREL__;'), 20_000);
	return {
		driver,
		session,
		invoke: (command, args = {}) => invokeIn(session, command, args),
		async close() {
			await session.delete();
			await driver.stop();
		}
	};
}

/**
 * Moves the window to a page of the app's origin where no UI code runs (the embedded
 * favicon, an SVG document that still gets the bridge), so that long scripts are not cut
 * short by the UI's own navigation. Falls back to index.html when the file is missing.
 */
export async function openQuietPage(session: Session): Promise<void> {
	const quiet = 'ostrel-app://localhost/favicon.svg';
	// The UI's start may still be redirecting when the test navigates; go again until the
	// quiet page has stayed put for a moment.
	for (let attempt = 0; attempt < 5; attempt++) {
		await session.navigate(quiet);
		await waitFor(() => session.executeScript<boolean>('return document.readyState === "complete" && !!window.__OSTREL__;'), 20_000);
		await new Promise((r) => setTimeout(r, 500));
		if ((await session.executeScript<string>('return location.href;')) === quiet) return;
	}
}

/** Calls a bridge command in the page; rejects with the shell's error message. */
export async function invokeIn<T = unknown>(session: Session, command: string, args: Record<string, unknown> = {}): Promise<T> {
	const result = await session.executeAsyncScript<{ ok: boolean; value?: T; error?: string }>(
		`const [command, args, done] = arguments;
		 window.__OSTREL__.invoke(command, args).then(
		   (value) => done({ ok: true, value: value instanceof Uint8Array ? Array.from(value) : value }),
		   (error) => done({ ok: false, error: String(error && error.message || error) }));`,
		[command, args]
	);
	if (!result.ok) throw new Error(result.error);
	return result.value as T;
}

/** Starts the shell as a plain process (no WebDriver): for single-instance and tray tests. */
export function startShellProcess(options: ShellOptions): ShellProcess {
	const proc = spawn(options.binary ?? shellBinary, options.args ?? [], {
		env: environmentFor(options),
		stdio: ['ignore', 'pipe', 'pipe'],
		detached: true
	});
	const chunks: string[] = [];
	proc.stdout?.on('data', (d) => chunks.push(String(d)));
	proc.stderr?.on('data', (d) => chunks.push(String(d)));
	const exited = new Promise<{ code: number | null; signal: NodeJS.Signals | null }>((resolve) =>
		proc.once('exit', (code, signal) => resolve({ code, signal }))
	);
	return { proc, output: () => chunks.join(''), exited, kill: (signal) => killGroup(proc, signal) };
}

/** Everything one test needs, torn down by `dispose()`. */
export async function desktopFixture(): Promise<{ desktop: Desktop; profile: Profile; dispose(): Promise<void> }> {
	const desktop = await startDesktop();
	const profile = createProfile();
	return {
		desktop,
		profile,
		async dispose() {
			await desktop.stop();
			profile.remove();
		}
	};
}

export { waitFor };
