// Cold-start measurement shared by the benchmarks: time from process start to the program's
// "ready" line, and the PSS of its whole process tree once loaded, in a fresh XDG profile.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function pssKiB(pid) {
	try {
		const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
		return m ? Number(m[1]) : 0;
	} catch {
		return 0;
	}
}

function processTree(root) {
	const children = new Map();
	for (const entry of readdirSync('/proc')) {
		if (!/^\d+$/.test(entry)) continue;
		try {
			const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
			const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
			if (!children.has(ppid)) children.set(ppid, []);
			children.get(ppid).push(Number(entry));
		} catch {
			// process ended meanwhile
		}
	}
	const tree = [];
	const queue = [root];
	while (queue.length) {
		const pid = queue.shift();
		tree.push(pid);
		queue.push(...(children.get(pid) ?? []));
	}
	return tree;
}

/** p: { cmd, args, ready: RegExp, env }; name labels errors. */
export async function measure(name, p) {
	const home = mkdtempSync(join(tmpdir(), 'ostrel-bench-'));
	const env = {
		...process.env,
		...p.env,
		XDG_DATA_HOME: join(home, 'data'),
		XDG_CONFIG_HOME: join(home, 'config'),
		XDG_CACHE_HOME: join(home, 'cache'),
		NO_AT_BRIDGE: '1'
	};
	const started = process.hrtime.bigint();
	const child = spawn(p.cmd, p.args, { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
	let output = '';
	const seconds = await new Promise((resolveReady, reject) => {
		const timer = setTimeout(() => reject(new Error(`${name} did not load:\n${output}`)), 60_000);
		const onData = (d) => {
			output += String(d);
			if (p.ready.test(output)) {
				clearTimeout(timer);
				resolveReady(Number(process.hrtime.bigint() - started) / 1e9);
			}
		};
		child.stdout.on('data', onData);
		child.stderr.on('data', onData);
	});
	await new Promise((r) => setTimeout(r, 1500));
	const pss = processTree(child.pid).reduce((sum, pid) => sum + pssKiB(pid), 0) / 1024;
	process.kill(-child.pid, 'SIGKILL');
	await new Promise((r) => child.once('exit', r));
	rmSync(home, { recursive: true, force: true });
	return { seconds, pss };
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
