#!/usr/bin/env node
// Retained heap of the viewer screen across opening and closing PDF tabs: one document stays
// open as the anchor; each round opens another registered PDF in a new tab through the
// screen's own "+" and document selector, waits for its page to be drawn, and closes the tab.
//
// The page is driven over a bare DevTools connection with no inspector domain enabled. A test
// driver enables the network, console and runtime domains, and those keep every request, response
// body and logged object of the page alive: growth that is the inspector's, not the app's.
//   node --experimental-websocket tabs.mjs BASE_URL TABS
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { demoProject, registerPdf, request, textPdf } from './session.mjs';

const [base, tabsText] = process.argv.slice(2);
const rounds = Number(tabsText ?? 20);

// Compiled code is the engine's cache, not state the page keeps: it grows over the first rounds
// as functions get hot and are compiled again by the optimising tiers, and old bytecode is
// flushed at the collector's whim. The interpreter alone, with its bytecode kept, leaves the
// heap to what the page holds. The objects, frames and URLs the app keeps are the same.
// BENCH_JS_FLAGS= (empty) runs the engine as shipped, compiled code included.
const JS_FLAGS = process.env.BENCH_JS_FLAGS ?? '--no-sparkplug --no-maglev --no-turbofan --no-flush-bytecode';

/** Headless Chromium with a DevTools socket; resolves to its browser endpoint. */
function startChromium(profile) {
	const child = spawn(
		'/usr/bin/chromium',
		['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check', '--disable-extensions', '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--window-size=1400,900', ...(JS_FLAGS ? [`--js-flags=${JS_FLAGS}`] : []), 'about:blank'],
		{ stdio: ['ignore', 'ignore', 'pipe'] }
	);
	const endpoint = new Promise((resolve, reject) => {
		const lines = createInterface({ input: child.stderr });
		lines.on('line', (line) => {
			const found = /DevTools listening on (ws:\/\/\S+)/.exec(line);
			if (found) resolve(found[1]);
		});
		child.on('exit', (code) => reject(new Error(`chromium exited (${code})`)));
	});
	return { child, endpoint };
}

/** A DevTools connection: `send(method, params, sessionId)`. */
async function connect(url) {
	const socket = new WebSocket(url);
	await new Promise((resolve, reject) => {
		socket.onopen = resolve;
		socket.onerror = () => reject(new Error('DevTools connection failed'));
	});
	let next = 0;
	const waiting = new Map();
	socket.onmessage = (event) => {
		const message = JSON.parse(event.data);
		const call = waiting.get(message.id);
		if (!call) return;
		waiting.delete(message.id);
		if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
		else call.resolve(message.result);
	};
	return {
		send(method, params = {}, sessionId) {
			const id = ++next;
			socket.send(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }));
			return new Promise((resolve, reject) => waiting.set(id, { resolve, reject, method }));
		},
		close: () => socket.close()
	};
}

const profile = mkdtempSync(join(tmpdir(), 'bench-tabs-'));
const { child, endpoint } = startChromium(profile);
const setup = await request.newContext();
try {
	const project = await demoProject(setup, base);
	const ids = [];
	for (let i = 0; i <= rounds; i++) {
		const number = `BV-${String(i).padStart(3, '0')}`;
		ids.push({ number, documentId: await registerPdf(setup, base, project, { number, title: `Bench ${number}`, buffer: textPdf(number), registered: true }) });
	}

	const cdp = await connect(await endpoint);
	const { targetId } = await cdp.send('Target.createTarget', { url: 'about:blank' });
	const { sessionId } = await cdp.send('Target.attachToTarget', { targetId, flatten: true });
	const send = (method, params) => cdp.send(method, params, sessionId);
	/** Runs an expression in the page and returns its (awaited) value. */
	const run = async (expression) => {
		const { result, exceptionDetails } = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
		if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
		return result.value;
	};
	/** Waits until the expression is true in the page. */
	const until = (expression, what, timeout = 30_000) =>
		run(`new Promise((resolve, reject) => {
			const started = performance.now();
			const check = () => {
				if (${expression}) return resolve(true);
				if (performance.now() - started > ${timeout}) return reject(new Error(${JSON.stringify(`timed out waiting for ${what}`)}));
				setTimeout(check, 50);
			};
			check();
		})`);
	const navigate = async (url) => {
		await send('Page.navigate', { url });
		await until(`location.href === ${JSON.stringify(url)} && document.readyState === 'complete'`, url);
	};
	// The frame of a pane once its page is drawn (the markup layer sits over a rendered page).
	const drawn = (id) => `document.querySelector('[data-document-pane="${id}"] iframe')?.contentDocument?.querySelector('.page canvas') != null`;

	await navigate(`${base}/auth`);
	const signedIn = await run(`fetch('/api/auth/login', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ email: 'admin@ostrel.test', password: 'Ostrel-demo-1' }) }).then((r) => r.ok)`);
	if (!signedIn) throw new Error('sign-in in the page failed');

	// Both points are taken the same way: the inspector's console store emptied, then forced
	// collections until the heap stops shrinking (finalisers and weak references free more on
	// a later pass), with a task turn between passes.
	const retained = async () => {
		await send('Runtime.discardConsoleEntries');
		let used = Infinity;
		for (let pass = 0; pass < 8; pass++) {
			await send('HeapProfiler.collectGarbage');
			await run('new Promise((resolve) => setTimeout(resolve, 50))');
			const now = (await send('Runtime.getHeapUsage')).usedSize;
			if (now >= used * 0.999) return Math.min(now, used);
			used = now;
		}
		return used;
	};

	const [anchor, ...others] = ids;
	const screen = `${base}/${project.organisationId}/${project.projectId}/documents/view?ids=${anchor.documentId}`;
	await navigate(screen);
	await until(drawn(anchor.documentId), 'the anchor document');
	const historyAtStart = await run('history.length');

	let first = 0;
	let middle = 0;
	let last = 0;
	let firstCounters = null;
	const half = Math.floor(others.length / 2);
	for (const [round, { documentId, number }] of others.entries()) {
		await run(`document.querySelector('button[aria-label="New Tab"]').click()`);
		await until(`document.querySelector('input[placeholder="Search documents..."]')`, 'the document selector');
		await run(`(() => {
			const input = document.querySelector('input[placeholder="Search documents..."]');
			input.value = ${JSON.stringify(number)};
			input.dispatchEvent(new Event('input', { bubbles: true }));
		})()`);
		const option = `[...document.querySelectorAll('[role="option"]')].find((o) => o.textContent.includes(${JSON.stringify(`${number} - Bench ${number}`)}))`;
		await until(option, `the option of ${number}`);
		await run(`${option}.click()`);
		await until(drawn(documentId), `the page of ${number}`);
		// Let the frame settle (annotations, cross-reference lookups) before it is closed again.
		await run('new Promise((resolve) => setTimeout(resolve, 1000))');
		await run(`document.querySelector('[data-viewer-tab="${documentId}"] button[aria-label="Close tab"]').click()`);
		await until(`!document.querySelector('[data-viewer-tab="${documentId}"]') && !document.querySelector('[data-document-pane="${documentId}"]')`, `the close of ${number}`);
		await run('new Promise((resolve) => setTimeout(resolve, 300))');
		const now = await retained();
		if (round === 0) {
			first = now;
			firstCounters = await send('Memory.getDOMCounters');
		}
		if (round === half - 1) middle = now;
		last = now;
	}
	const lastCounters = await send('Memory.getDOMCounters');
	const historyAtEnd = await run('history.length');

	const mb = (bytes) => (bytes / 1048576).toFixed(2);
	const ratio = last / first;
	console.log(`viewer tabs: retained heap after the first close ${mb(first)} MB, after close ${half} ${mb(middle)} MB, after close ${others.length} ${mb(last)} MB`);
	console.log(`second half growth: ${mb(last - middle)} MB`);
	console.log(`ratio: ${ratio.toFixed(3)}x; target <= 1.10x: ${ratio <= 1.1 ? 'met' : 'NOT met'}`);
	// A leaked frame keeps its document, its nodes and its listeners: these counts grow with it.
	const counts = (c) => `${c.documents} documents, ${c.nodes} nodes, ${c.jsEventListeners} listeners`;
	console.log(`DOM after the first close: ${counts(firstCounters)}; after the last: ${counts(lastCounters)}`);
	console.log(`history entries: ${historyAtStart} before the first tab, ${historyAtEnd} after the last close`);
	cdp.close();
} finally {
	await setup.dispose();
	child.kill();
	await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once('exit', resolve)));
	rmSync(profile, { recursive: true, force: true });
}
