// Cold start of the installed `/usr/bin/ostrel` against the build folder's `build/shell/ostrel`,
// with the shell benchmark's method; runs alternate. Expects DISPLAY and a session bus.
import { join, resolve } from 'node:path';
import { measure, median } from '../shell/cold-start-lib.mjs';

const repo = resolve(import.meta.dirname, '../..');
const runs = Number(process.env.OSTREL_BENCH_RUNS ?? 5);
const ready = /window main loaded/;
const env = { G_MESSAGES_DEBUG: 'ostrel' };
const programs = {
	installed: { cmd: '/usr/bin/ostrel', args: [], ready, env },
	build: { cmd: join(repo, 'build/shell/ostrel'), args: [], ready, env }
};
const results = { installed: [], build: [] };
for (let i = 0; i < runs; i++) {
	const order = i % 2 === 0 ? ['build', 'installed'] : ['installed', 'build'];
	for (const name of order) results[name].push(await measure(name, programs[name]));
}
const t = (n) => median(results[n].map((r) => r.seconds));
console.log(
	`installed cold start (median of ${runs}): /usr/bin/ostrel ${t('installed').toFixed(3)} s, build folder ${t('build').toFixed(3)} s, ratio ${(t('installed') / t('build')).toFixed(2)} (target <= 1.05)`
);
