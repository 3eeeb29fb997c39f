// Cold start of `ostrel` against a bare WebKitGTK window loading the same page from a file:
// time from process start to the first load-finished, and the PSS of the whole process tree
// once loaded. Runs alternate between the two programs. Expects DISPLAY and a session bus.
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { measure, median } from './cold-start-lib.mjs';

const repo = resolve(import.meta.dirname, '../..');
const runs = Number(process.env.OSTREL_BENCH_RUNS ?? 5);
const uiIndex = existsSync(join(repo, 'ui/build/index.html'))
	? join(repo, 'ui/build/index.html')
	: join(repo, 'shell/assets/placeholder/index.html');

const programs = {
	ostrel: { cmd: join(repo, 'build/shell/ostrel'), args: [], ready: /window main loaded/, env: { G_MESSAGES_DEBUG: 'ostrel' } },
	bare: { cmd: join(repo, 'build/bench/bare-window'), args: [`file://${uiIndex}`], ready: /^loaded$/m, env: {} }
};

const results = { ostrel: [], bare: [] };
for (let i = 0; i < runs; i++) {
	const order = i % 2 === 0 ? ['bare', 'ostrel'] : ['ostrel', 'bare'];
	for (const name of order) results[name].push(await measure(name, programs[name]));
}
const t = (n) => median(results[n].map((r) => r.seconds));
const m = (n) => median(results[n].map((r) => r.pss));
console.log(`cold start (median of ${runs}): ostrel ${t('ostrel').toFixed(3)} s, bare window ${t('bare').toFixed(3)} s, ratio ${(t('ostrel') / t('bare')).toFixed(2)} (target <= 1.10)`);
console.log(`PSS once loaded: ostrel ${m('ostrel').toFixed(0)} MiB, bare window ${m('bare').toFixed(0)} MiB, ratio ${(m('ostrel') / m('bare')).toFixed(2)} (target <= 1.10)`);
