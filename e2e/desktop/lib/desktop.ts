// A private X display (Xvfb) and session bus (dbus-run-session) for one test.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { killGroup, sleep, waitFor } from './util';

export interface Desktop {
	display: string;
	busAddress: string;
	/** DISPLAY and DBUS_SESSION_BUS_ADDRESS, to merge into a child's environment. */
	env: Record<string, string>;
	stop(): Promise<void>;
}

function displayTaken(n: number): boolean {
	return existsSync(`/tmp/.X${n}-lock`) || existsSync(`/tmp/.X11-unix/X${n}`);
}

async function startXvfb(): Promise<{ display: string; proc: ChildProcess }> {
	const first = 100 + Math.floor(Math.random() * 400);
	for (let n = first; n < first + 50; n++) {
		if (displayTaken(n)) continue;
		const proc = spawn('Xvfb', [`:${n}`, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'], {
			stdio: 'ignore',
			detached: true
		});
		let exited = false;
		proc.once('exit', () => (exited = true));
		const up = await waitFor(() => exited || existsSync(`/tmp/.X11-unix/X${n}`), 5000, 25).catch(() => false);
		if (up && !exited) return { display: `:${n}`, proc };
		killGroup(proc);
	}
	throw new Error('no free X display for Xvfb');
}

async function startBus(): Promise<{ address: string; proc: ChildProcess }> {
	const proc = spawn('dbus-run-session', ['--', 'sh', '-c', 'echo "$DBUS_SESSION_BUS_ADDRESS"; exec sleep 100000'], {
		stdio: ['ignore', 'pipe', 'ignore'],
		detached: true
	});
	const lines = createInterface({ input: proc.stdout! });
	const address = await new Promise<string>((resolve, reject) => {
		const timer = setTimeout(() => reject(new Error('dbus-run-session did not start')), 5000);
		lines.once('line', (line) => {
			clearTimeout(timer);
			resolve(line.trim());
		});
	});
	lines.close();
	return { address, proc };
}

/** Starts Xvfb on a free display and a fresh session bus. */
export async function startDesktop(): Promise<Desktop> {
	const x = await startXvfb();
	const bus = await startBus();
	return {
		display: x.display,
		busAddress: bus.address,
		env: { DISPLAY: x.display, DBUS_SESSION_BUS_ADDRESS: bus.address },
		async stop() {
			killGroup(bus.proc);
			killGroup(x.proc);
			await sleep(50);
		}
	};
}
