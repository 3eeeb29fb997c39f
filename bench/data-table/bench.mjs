#!/usr/bin/env node
// Data table benchmark: search keystroke, sort toggle and value-filter toggle on 10,000 and
// 100,000 register rows (14 columns, grouped by discipline, sorted by number), each as a
// ratio against plain Array filter/sort over the same rows in the same page; plus the heap
// retained after 20 interactions against the heap after the first render.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { serve } from './harness/serve.mjs';
import { runWebKit } from './webkit.mjs';

const require = createRequire(fileURLToPath(new URL('../../e2e/package.json', import.meta.url)));
const { chromium } = require('playwright-core');

const REPS = Number(process.env.BENCH_REPS ?? 15);
const SIZES = (process.env.BENCH_ROWS ?? '10000,100000').split(',').map(Number);
const PAGE_SCRIPT = readFileSync(new URL('./page-bench.js', import.meta.url), 'utf8');
const ONLY = process.env.BENCH_ONLY?.split(',');
const ALL_INTERACTIONS = [
	['nothing', 'nothing (frame floor)'],
	['repaint', 'repaint (paint floor)'],
	['repaintRow', 'repaint of one row'],
	['rewrite', 'new page floor'],
	// First: the address still holds none of the table's state.
	['firstRender', 'first render'],
	['search', 'search keystroke'],
	['sort', 'sort toggle'],
	['filterOn', 'value filter on'],
	['filterOff', 'value filter off'],
	// Last: it leaves the rows sorted by another column.
	['firstSort', 'first sort of column']
];
const INTERACTIONS = ALL_INTERACTIONS.filter(([name]) => !ONLY || ONLY.includes(name));

// BENCH_PAGE times a test page built before (say from an older commit) instead of this one.
const out =
	process.env.BENCH_PAGE ??
	execFileSync('node', [fileURLToPath(new URL('./harness/build.mjs', import.meta.url))], {
		encoding: 'utf8'
	})
		.trim()
		.split('\n')
		.pop();
const { server, url } = await serve(out);
const address = (rows) => `${url}/org/project/documents/register?rows=${rows}`;

function report(engine, rows, name, label, r) {
	const ratio = r.base > 0 ? `${(r.work / r.base).toFixed(2).padStart(6)}x` : '     - ';
	console.log(
		`${engine.padEnd(9)} ${String(rows).padStart(6)} rows  ${label.padEnd(20)} ` +
			`table ${r.work.toFixed(2).padStart(7)} ms  plain ${r.base.toFixed(2).padStart(6)} ms  ` +
			`ratio ${ratio}  painted ${r.painted.toFixed(1).padStart(6)} ms  next frame ${r.frame.toFixed(1).padStart(6)} ms  ` +
			`(script ${r.script.toFixed(1)}, style+layout ${r.layout.toFixed(1)}, paint ${(r.painted - r.work).toFixed(1)})` +
			// WebDriver hands a member left undefined back as null.
			(r.model == null || !(r.base > 0)
				? ''
				: `  row model ${r.model.toFixed(2)} ms: ${(r.model / r.base).toFixed(2)}x plain`)
	);
}

async function chromiumRun() {
	const browser = await chromium.launch({
		executablePath: '/usr/bin/chromium',
		args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run']
	});
	try {
		for (const rows of SIZES) {
			const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
			const cdp = await page.context().newCDPSession(page);
			const heap = async () => {
				await cdp.send('HeapProfiler.collectGarbage');
				return (await cdp.send('Runtime.getHeapUsage')).usedSize;
			};
			await page.goto(address(rows));
			await page.waitForSelector('tbody tr');
			await page.evaluate(PAGE_SCRIPT);
			await page.evaluate(() => window.tableBench.settle());
			const first = await heap();
			if (!ONLY) await page.evaluate(() => window.tableBench.churn());
			const after = await heap();
			for (const [name, label] of INTERACTIONS) {
				const r = await page.evaluate(([n, reps]) => window.tableBench.run(n, reps), [name, REPS]);
				report('chromium', rows, name, label, r);
			}
			if (!ONLY) {
				console.log(
					`chromium  ${String(rows).padStart(6)} rows  retained heap after 20 interactions ` +
						`${(after / 2 ** 20).toFixed(1)} MiB vs ${(first / 2 ** 20).toFixed(1)} MiB after first render: ` +
						`ratio ${(after / first).toFixed(2)}x`
				);
			}
			await page.close();
		}
	} finally {
		await browser.close();
	}
}

try {
	await chromiumRun();
	if (process.env.BENCH_WEBKIT !== '0') {
		await runWebKit({ address, script: PAGE_SCRIPT, sizes: SIZES, reps: REPS, interactions: INTERACTIONS, report });
	}
} finally {
	server.close();
}
