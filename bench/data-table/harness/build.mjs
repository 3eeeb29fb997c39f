#!/usr/bin/env node
// Builds the test page into build/data-table-harness/ and prints that folder.
import { execFileSync } from 'node:child_process';
import { existsSync, symlinkSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const uiModules = fileURLToPath(new URL('../../../ui/node_modules', import.meta.url));
const out = fileURLToPath(new URL('../../../build/data-table-harness/', import.meta.url));

// The page's bare imports resolve through this link to the client's own packages.
if (!existsSync(`${here}node_modules`)) symlinkSync(uiModules, `${here}node_modules`, 'dir');

execFileSync(`${uiModules}/.bin/vite`, ['build', '--config', `${here}vite.config.mjs`], {
	cwd: here,
	stdio: ['ignore', 'ignore', 'inherit'],
	env: { ...process.env, HARNESS_OUT: out }
});
console.log(out);
