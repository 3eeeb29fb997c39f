#!/usr/bin/env node
// Where an interaction's milliseconds go, in Chromium: the same interactions as the
// benchmark, traced (style, layout, paint, compositing per frame) and sampled (our own
// functions), counting only the time from each interaction's start to its painted page.
//   PROFILE_ROWS=10000  PROFILE_REPS=10  PROFILE_ONLY=search,sort  PROFILE_TOP=12  PROFILE_CSS='…'
//   PROFILE_PAGE=<a test page built elsewhere>
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { serve } from './harness/serve.mjs';

const require = createRequire(fileURLToPath(new URL('../../e2e/package.json', import.meta.url)));
const { chromium } = require('playwright-core');

const ROWS = Number(process.env.PROFILE_ROWS ?? 10_000);
const REPS = Number(process.env.PROFILE_REPS ?? 10);
const TOP = Number(process.env.PROFILE_TOP ?? 12);
const ONLY = process.env.PROFILE_ONLY?.split(',');
const KINDS = ['firstRender', 'search', 'sort', 'filterOn', 'filterOff', 'repaint'].filter((k) => !ONLY || ONLY.includes(k));
const PAGE_SCRIPT = readFileSync(new URL('./page-bench.js', import.meta.url), 'utf8');

// Trace event names by the stage of the frame they belong to; the rest is "other".
const STAGES = {
	style: ['UpdateLayoutTree', 'RecalculateStyles', 'ParseAuthorStyleSheet', 'InvalidateLayout', 'ScheduleStyleRecalculation'],
	layout: ['Layout', 'UpdateLayout', 'LayoutShift'],
	prePaint: ['PrePaint', 'UpdateLayerTree', 'IntersectionObserverController::computeIntersections'],
	paint: ['Paint', 'PaintImage', 'Decode Image', 'PaintSetup'],
	composite: ['Layerize', 'CompositeLayers', 'Commit', 'UpdateLayer', 'ProxyMain::BeginMainFrame::commit'],
	gc: ['MinorGC', 'MajorGC', 'V8.GC_SCAVENGER', 'V8.GCScavenger', 'V8.GCFinalizeMC', 'BlinkGC.AtomicPhase', 'ThreadState::performIdleLazySweep', 'CppGC.AtomicMark'],
	script: ['FunctionCall', 'EvaluateScript', 'v8.callFunction', 'v8.run', 'V8.Execute', 'TimerFire', 'FireAnimationFrame', 'EventDispatch', 'v8.compile', 'V8.CompileCode', 'v8.parseOnBackground', 'RunMicrotasks', 'V8.RunMicrotasks', 'FireIdleCallback', 'HitTest']
};
const STAGE_OF = new Map(Object.entries(STAGES).flatMap(([stage, names]) => names.map((name) => [name, stage])));

function mainThread(events) {
	const names = events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain');
	// The page's renderer is the one whose main thread marked the interactions.
	const marked = new Set(events.filter((e) => e.name === 'bench-start').map((e) => `${e.pid}:${e.tid}`));
	return names.map((e) => `${e.pid}:${e.tid}`).find((key) => marked.has(key));
}

function intervals(events, thread) {
	const mine = events.filter((e) => `${e.pid}:${e.tid}` === thread);
	const starts = mine.filter((e) => e.name === 'bench-start').map((e) => e.ts);
	const ends = mine.filter((e) => e.name === 'bench-end').map((e) => e.ts);
	return starts.map((start) => [start, ends.find((end) => end > start) ?? start]);
}

/** Self time of every complete event on the thread, clipped to the intervals. */
function selfTimes(events, thread, spans) {
	const list = events
		.filter((e) => `${e.pid}:${e.tid}` === thread && e.ph === 'X' && e.dur > 0)
		.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
	const inside = (from, to) =>
		spans.reduce((sum, [s, e]) => sum + Math.max(0, Math.min(to, e) - Math.max(from, s)), 0);
	const self = new Map();
	const cpu = new Map();
	const stack = [];
	const close = (event) => {
		// Own time: its span minus its children's, each clipped to the timed intervals.
		const own = inside(event.ts, event.ts + event.dur) - event.childTime;
		self.set(event.name, (self.get(event.name) ?? 0) + own);
		// CPU time of the thread (less disturbed by other work on the machine), for events
		// that lie inside the intervals.
		if (inside(event.ts, event.ts + event.dur) > 0 && event.cpu !== undefined) {
			cpu.set(event.name, (cpu.get(event.name) ?? 0) + event.cpu - event.childCpu);
		}
	};
	for (const event of list) {
		while (stack.length && stack.at(-1).ts + stack.at(-1).dur <= event.ts) close(stack.pop());
		const entry = { name: event.name, ts: event.ts, dur: event.dur, cpu: event.tdur, childTime: 0, childCpu: 0 };
		if (stack.length) {
			stack.at(-1).childTime += inside(event.ts, event.ts + event.dur);
			if (inside(event.ts, event.ts + event.dur) > 0) stack.at(-1).childCpu += event.tdur ?? 0;
		}
		stack.push(entry);
	}
	while (stack.length) close(stack.pop());
	return { self, cpu };
}

/** Our functions' own sample time inside the intervals, from the sampling profiler. */
function functionTimes(profile, spans) {
	const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
	const times = new Map();
	let t = profile.startTime;
	profile.samples.forEach((id, i) => {
		const delta = profile.timeDeltas[i];
		t += delta;
		if (!spans.some(([s, e]) => t >= s && t <= e)) return;
		const { functionName, url, lineNumber } = nodes.get(id).callFrame;
		const file = url.split('/').pop();
		const key = functionName || file ? `${functionName || '(anonymous)'} ${file}:${lineNumber + 1}` : '(program)';
		times.set(key, (times.get(key) ?? 0) + delta);
	});
	return times;
}

function printTable(title, entries, reps) {
	console.log(`  ${title}`);
	for (const [name, us] of entries) console.log(`    ${(us / 1000 / reps).toFixed(2).padStart(7)} ms  ${name}`);
}

function summarise(kind, timed, events, marks, profile) {
	const thread = mainThread(events);
	const spans = intervals(events, thread);
	const reps = spans.length;
	const total = spans.reduce((sum, [s, e]) => sum + e - s, 0);
	const { self, cpu } = selfTimes(events, thread, spans);
	const byStage = (times) => {
		const stages = new Map();
		for (const [name, us] of times) {
			const stage = STAGE_OF.get(name) ?? (/GC|Sweep|marking/.test(name) ? 'gc' : 'other');
			stages.set(stage, (stages.get(stage) ?? 0) + us);
		}
		return stages;
	};
	const stages = byStage(self);
	const busy = [...stages.values()].reduce((a, b) => a + b, 0);
	stages.set('idle (waiting for the frame)', total - busy);
	const cpuStages = byStage(cpu);
	cpuStages.set('total', [...cpuStages.values()].reduce((a, b) => a + b, 0));
	console.log(
		`\n${kind}: ${reps} interactions traced, ${(total / 1000 / reps).toFixed(2)} ms each from start to painted page ` +
			`(untraced medians: table ${timed.work.toFixed(2)} ms, painted ${timed.painted.toFixed(2)} ms)`
	);
	printTable('by stage (per interaction):', [...stages].sort((a, b) => b[1] - a[1]), reps);
	printTable('by stage, main thread CPU time (per interaction):', [...cpuStages].sort((a, b) => b[1] - a[1]), reps);
	printTable('by trace event (own time):', [...self].sort((a, b) => b[1] - a[1]).slice(0, TOP), reps);
	const sampled = intervals(marks, mainThread(marks));
	printTable('by function (own samples, separate run):', [...functionTimes(profile, sampled)].sort((a, b) => b[1] - a[1]).slice(0, TOP), reps);
}

// PROFILE_PAGE profiles a test page built elsewhere (say from an older commit).
const out =
	process.env.PROFILE_PAGE ||
	execFileSync('node', [fileURLToPath(new URL('./harness/build.mjs', import.meta.url)), '--plain'], {
		encoding: 'utf8'
	})
		.trim()
		.split('\n')
		.pop();
const { server, url } = await serve(out);
const browser = await chromium.launch({
	executablePath: '/usr/bin/chromium',
	args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run']
});
try {
	const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
	const cdp = await page.context().newCDPSession(page);
	await page.goto(`${url}/org/project/documents/register?rows=${ROWS}`);
	await page.waitForSelector('tbody tr');
	// PROFILE_CSS tries a style rule on the page before changing the table for it.
	if (process.env.PROFILE_CSS) await page.addStyleTag({ content: process.env.PROFILE_CSS });
	await page.evaluate(PAGE_SCRIPT);
	await page.evaluate(() => window.tableBench.settle());
	// Each timed interaction is marked from its start to the end of its painted frame.
	await page.evaluate(() => {
		const measure = window.harness.measure;
		window.harness.measure = (act) => {
			performance.mark('bench-start');
			const work = measure(act);
			requestAnimationFrame(() => setTimeout(() => performance.mark('bench-end'), 0));
			return work;
		};
	});
	await cdp.send('Profiler.enable');
	await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
	// Timed, traced and sampled in separate runs: tracing and sampling slow the page down.
	const run = (kind) => page.evaluate(([k, reps]) => window.tableBench.run(k, reps), [kind, REPS]);
	for (const kind of KINDS) {
		const timed = await run(kind);
		await browser.startTracing(page, {
			categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink.user_timing', 'v8']
		});
		await run(kind);
		const trace = JSON.parse((await browser.stopTracing()).toString('utf8'));
		await browser.startTracing(page, { categories: ['blink.user_timing'] });
		await cdp.send('Profiler.start');
		await run(kind);
		const { profile } = await cdp.send('Profiler.stop');
		const marks = JSON.parse((await browser.stopTracing()).toString('utf8'));
		summarise(kind, timed, trace.traceEvents ?? trace, marks.traceEvents ?? marks, profile);
	}
} finally {
	await browser.close();
	server.close();
}
