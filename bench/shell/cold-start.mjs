// Cold start of `ostrel` against a bare WebKitGTK window loading the same page from a file:
// time from process start to the first load-finished, and the PSS of the whole process tree
// once loaded. Runs alternate between the two programs. Expects DISPLAY and a session bus.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const repo = resolve(import.meta.dirname, '../..');
const runs = Number(process.env.OSTREL_BENCH_RUNS ?? 5);
const uiIndex = existsSync(join(repo, 'ui/build/index.html'))
	? join(repo, 'ui/build/index.html')
	: join(repo, 'shell/assets/placeholder/index.html');

const programs = {
	ostrel: { cmd: join(repo, 'build/shell/ostrel'), args: [], ready: /window main loaded/, env: { G_MESSAGES_DEBUG: 'ostrel' } },
	bare: { cmd: join(repo, 'build/bench/bare-window'), args: [`file://${uiIndex}`], ready: /^loaded$/m, env: {} }
};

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

async function measure(name) {
	const p = programs[name];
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

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const results = { ostrel: [], bare: [] };
for (let i = 0; i < runs; i++) {
	const order = i % 2 === 0 ? ['bare', 'ostrel'] : ['ostrel', 'bare'];
	for (const name of order) results[name].push(await measure(name));
}
const t = (n) => median(results[n].map((r) => r.seconds));
const m = (n) => median(results[n].map((r) => r.pss));
console.log(`cold start (median of ${runs}): ostrel ${t('ostrel').toFixed(3)} s, bare window ${t('bare').toFixed(3)} s, ratio ${(t('ostrel') / t('bare')).toFixed(2)} (target <= 1.10)`);
console.log(`PSS once loaded: ostrel ${m('ostrel').toFixed(0)} MiB, bare window ${m('bare').toFixed(0)} MiB, ratio ${(m('ostrel') / m('bare')).toFixed(2)} (target <= 1.10)`);
