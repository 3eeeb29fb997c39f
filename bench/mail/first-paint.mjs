#!/usr/bin/env node
// The mail inbox's time to its first painted page, in headless Chromium against the running
// server, next to the least any screen can do with the same data: fetch the inbox's first read
// (the newest 100) and parse it, in the same page and the same run. Timed two ways: opened from the sidebar of
// the running app (how people reach it), and loaded from nothing (navigation start, the app's
// own start-up included).
//   first-paint.mjs BASE_URL ORGANISATION/PROJECT MAIL_ITEMS REPS
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(fileURLToPath(new URL('../../e2e/package.json', import.meta.url)));
const { chromium } = require('playwright-core');

const [base, ids, items, repsText] = process.argv.slice(2);
const reps = Number(repsText ?? 7);
const screen = `${base}/${ids}/mail/inbox`;
// The screen paints from its first read and reads the whole inbox after it.
const firstRead = `/api/project/${ids}/mail/inbox?limit=100`;
const wholeRead = `/api/project/${ids}/mail/inbox`;
// A screen of the same project whose sidebar leads to the inbox.
const elsewhere = `${base}/${ids}/mail/drafts`;

// Stamps the moment the first mail row of the inbox exists and a frame has been painted after
// it; `window.__watchInbox()` starts watching again for a navigation inside the app.
const STAMP_FIRST_PAINT = () => {
	const seen = () => document.querySelector('tbody a[data-mail-link]');
	const watch = () => {
		window.__firstPaint = undefined;
		const observer = new MutationObserver(() => {
			if (!seen()) return;
			observer.disconnect();
			requestAnimationFrame(() => setTimeout(() => (window.__firstPaint = performance.now())));
		});
		observer.observe(document.body, { childList: true, subtree: true });
	};
	// Inside the app the clock starts at the click on the inbox's link.
	window.__watchInbox = () => {
		document.addEventListener('click', () => (window.__clickedAt = performance.now()), { capture: true, once: true });
		watch();
	};
	document.addEventListener('DOMContentLoaded', watch);
};

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

const browser = await chromium.launch({
	executablePath: '/usr/bin/chromium',
	args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run']
});
try {
	const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
	const login = await context.request.post(`${base}/api/auth/login`, {
		data: { email: 'admin@ostrel.test', password: 'Ostrel-demo-1' }
	});
	if (!login.ok()) throw new Error(`login failed: ${login.status()}`);
	await context.addInitScript(STAMP_FIRST_PAINT);
	const page = await context.newPage();
	const screenTimes = [];
	const fetchTimes = [];
	const wholeTimes = [];
	const inAppTimes = [];
	for (let i = 0; i <= reps; i++) {
		await page.goto(elsewhere);
		const link = page.locator('a[href$="/mail/inbox"]').first();
		await link.waitFor();
		await page.waitForTimeout(300);
		await page.evaluate(() => window.__watchInbox());
		await link.click();
		await page.waitForFunction(() => window.__firstPaint !== undefined, null, { timeout: 180_000 });
		const inApp = await page.evaluate(() => window.__firstPaint - window.__clickedAt);

		await page.goto(screen);
		await page.waitForFunction(() => window.__firstPaint !== undefined, null, { timeout: 180_000 });
		const painted = await page.evaluate(() => window.__firstPaint);
		const [fetched, fetchedWhole] = await page.evaluate(
			async (urls) => {
				const times = [];
				for (const url of urls) {
					const start = performance.now();
					const reply = await fetch(url, { credentials: 'include' });
					await reply.json();
					times.push(performance.now() - start);
				}
				return times;
			},
			[firstRead, wholeRead]
		);
		if (i === 0) continue; // the first load fills the caches
		inAppTimes.push(inApp);
		screenTimes.push(painted);
		fetchTimes.push(fetched);
		wholeTimes.push(fetchedWhole);
	}
	const screenMs = median(screenTimes);
	const fetchMs = median(fetchTimes);
	const inAppMs = median(inAppTimes);
	const count = Number(items).toLocaleString('en');
	console.log(
		`mail inbox first painted page, ${count} mail items, opened from the sidebar: ` +
			`${inAppMs.toFixed(0)} ms from the click = ${(inAppMs / fetchMs).toFixed(2)}x ` +
			`fetching and parsing its first read alone (${fetchMs.toFixed(0)} ms; the whole inbox: ` +
			`${median(wholeTimes).toFixed(0)} ms) ` +
			`(target ≤ 300 ms: ${inAppMs <= 300 ? 'met' : 'NOT met'})`
	);
	console.log(
		`mail inbox first painted page, ${count} mail items, loaded from nothing: ` +
			`${screenMs.toFixed(0)} ms from navigation start, the app's start-up included = ` +
			`${(screenMs / fetchMs).toFixed(2)}x fetching and parsing its first read`
	);
} finally {
	await browser.close();
}
