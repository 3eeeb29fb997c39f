#!/usr/bin/env node
// Builds the test page into build/data-table-harness/ and prints that folder.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, statSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const uiModules = fileURLToPath(new URL('../../../ui/node_modules', import.meta.url));
// `--plain` builds it unminified (for the profiler) into a folder of its own.
const plain = process.argv.includes('--plain');
const out = fileURLToPath(
	new URL(`../../../build/data-table-harness${plain ? '-plain' : ''}/`, import.meta.url)
);

// The page's bare imports resolve through this link to the client's own packages.
if (!existsSync(`${here}node_modules`)) symlinkSync(uiModules, `${here}node_modules`, 'dir');

const sources = [here, fileURLToPath(new URL('../../../ui/src/lib/', import.meta.url))];

function newest(path) {
	if (path.endsWith('node_modules')) return 0;
	const info = statSync(path);
	if (!info.isDirectory()) return info.mtimeMs;
	return Math.max(0, ...readdirSync(path).map((name) => newest(join(path, name))));
}

// Rebuilding takes a while on a shared machine; skip it when nothing changed since.
const built = existsSync(`${out}index.html`) ? statSync(`${out}index.html`).mtimeMs : 0;
if (Math.max(...sources.map(newest)) > built) {
	try {
		execFileSync(`${uiModules}/.bin/vite`, ['build', '--config', `${here}vite.config.mjs`], {
			cwd: here,
			stdio: ['ignore', 'pipe', 'pipe'],
			env: { ...process.env, HARNESS_OUT: out, HARNESS_MINIFY: plain ? '0' : '1' }
		});
	} catch (error) {
		process.stderr.write(String(error.stderr ?? error));
		process.exit(1);
	}
}
console.log(out);
