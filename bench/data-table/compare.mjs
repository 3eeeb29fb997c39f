#!/usr/bin/env node
// Compares style ideas for the table in one page, taking turns: each round times every
// variant once, so a build starting elsewhere on the machine slows all of them alike
// instead of the one that happened to run then. Prints, per interaction and variant, the
// median over the rounds of each round's medians (painted, script, style+layout, paint).
//   COMPARE_CSS='["", "tbody td { white-space: nowrap }"]'  (style rules; "" is the table as built)
//   COMPARE_ENGINE=chromium|webkitgtk  COMPARE_ONLY=repaint,search,filterOn
//   COMPARE_ROUNDS=5  COMPARE_REPS=10  COMPARE_ROWS=10000  COMPARE_PAGE=<a test page built elsewhere>
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { serve } from './harness/serve.mjs';
import { runWebKit } from './webkit.mjs';

const require = createRequire(fileURLToPath(new URL('../../e2e/package.json', import.meta.url)));
const { chromium } = require('playwright-core');

const VARIANTS = JSON.parse(process.env.COMPARE_CSS ?? '[""]');
const KINDS = (process.env.COMPARE_ONLY ?? 'repaint,search,filterOn').split(',');
const ROUNDS = Number(process.env.COMPARE_ROUNDS ?? 5);
const REPS = Number(process.env.COMPARE_REPS ?? 10);
const ROWS = Number(process.env.COMPARE_ROWS ?? 10_000);
const ENGINE = process.env.COMPARE_ENGINE ?? 'chromium';

// Each timed run names its interaction and variant ("search|1"); the page puts that
// variant's style rules in place, lets a frame pass, then runs the interaction.
const SWITCHER = `(() => {
	const variants = ${JSON.stringify(VARIANTS)};
	const style = document.head.appendChild(document.createElement('style'));
	const run = window.tableBench.run;
	window.tableBench.run = async (name, reps) => {
		const [kind, variant] = name.split('|');
		style.textContent = variants[Number(variant)];
		await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
		return run(kind, reps);
	};
})();`;
const script = `${readFileSync(new URL('./page-bench.js', import.meta.url), 'utf8')}\n${SWITCHER}`;

const runs = [];
for (let round = 0; round < ROUNDS; round++) {
	for (const kind of KINDS) VARIANTS.forEach((_, v) => runs.push([`${kind}|${v}`, `${kind}|${v}`]));
}

const results = new Map();
function keep(engine, rows, name, label, r) {
	if (!results.has(name)) results.set(name, []);
	results.get(name).push(r);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const page =
	process.env.COMPARE_PAGE ||
	execFileSync('node', [fileURLToPath(new URL('./harness/build.mjs', import.meta.url))], { encoding: 'utf8' })
		.trim()
		.split('\n')
		.pop();
const { server, url } = await serve(page);
const address = (rows) => `${url}/org/project/documents/register?rows=${rows}`;
try {
	if (ENGINE === 'webkitgtk') {
		await runWebKit({ address, script, sizes: [ROWS], reps: REPS, interactions: runs, report: keep });
	} else {
		const browser = await chromium.launch({
			executablePath: '/usr/bin/chromium',
			args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run']
		});
		try {
			const tab = await browser.newPage({ viewport: { width: 1280, height: 900 } });
			await tab.goto(address(ROWS));
			await tab.waitForSelector('tbody tr');
			await tab.evaluate(script);
			await tab.evaluate(() => window.tableBench.settle());
			for (const [name] of runs) {
				keep(ENGINE, ROWS, name, name, await tab.evaluate(([n, reps]) => window.tableBench.run(n, reps), [name, REPS]));
			}
		} finally {
			await browser.close();
		}
	}
} finally {
	server.close();
}

for (const [name, list] of results) {
	const [kind, variant] = name.split('|');
	const part = (key) => median(list.map((r) => r[key])).toFixed(1).padStart(6);
	const paint = median(list.map((r) => r.painted - r.work)).toFixed(1).padStart(6);
	console.log(
		`${ENGINE.padEnd(9)} ${kind.padEnd(9)} painted ${part('painted')} ms  script ${part('script')}  ` +
			`style+layout ${part('layout')}  paint ${paint}  (${list.length} rounds)  ${VARIANTS[Number(variant)] || 'as built'}`
	);
}
