#!/usr/bin/env node
// The project people page's time to its first painted page after a click on the sidebar's
// "People", in headless Chromium against the running server, next to the least any screen can
// do with the same data: fetch the people page data and parse it, in the same page and run.
//   first-paint.mjs BASE_URL ORGANISATION PROJECT REPS
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(fileURLToPath(new URL('../../e2e/package.json', import.meta.url)));
const { chromium } = require('playwright-core');

const [base, org, project, repsText] = process.argv.slice(2);
const reps = Number(repsText ?? 7);
const people = `/${org}/${project}/directory/people`;
const data = `/api/project/${org}/${project}/directory/people`;
// A screen of the same project whose sidebar leads to the people page.
const elsewhere = `${base}/${org}/${project}/directory/organisations`;

// Stamps the moment the first person row exists and a frame has been painted after it; the
// clock starts at the click on the sidebar link.
const STAMP_FIRST_PAINT = () => {
	window.__watchPeople = () => {
		window.__firstPaint = undefined;
		document.addEventListener('click', () => (window.__clickedAt = performance.now()), { capture: true, once: true });
		const seen = () => [...document.querySelectorAll('tr, [role=row]')].some((row) => row.textContent.includes('@ostrel.test'));
		const observer = new MutationObserver(() => {
			if (!seen()) return;
			observer.disconnect();
			requestAnimationFrame(() => setTimeout(() => (window.__firstPaint = performance.now())));
		});
		observer.observe(document.body, { childList: true, subtree: true });
	};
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
	const clicks = [];
	const fetches = [];
	for (let i = 0; i <= reps; i++) {
		await page.goto(elsewhere);
		const link = page.getByRole('navigation', { name: 'Sidebar' }).locator(`a[href="${people}"]`).first();
		await link.waitFor();
		await page.waitForTimeout(300);
		await page.evaluate(() => window.__watchPeople());
		await link.click();
		await page.waitForFunction(() => window.__firstPaint !== undefined, null, { timeout: 60_000 });
		const clicked = await page.evaluate(() => window.__firstPaint - window.__clickedAt);
		const fetched = await page.evaluate(async (url) => {
			const start = performance.now();
			const reply = await fetch(url, { credentials: 'include' });
			await reply.json();
			return performance.now() - start;
		}, data);
		if (i === 0) continue; // the first visit fills the caches
		clicks.push(clicked);
		fetches.push(fetched);
	}
	const clickMs = median(clicks);
	const fetchMs = median(fetches);
	console.log(
		`people first painted page, opened from the sidebar: ${clickMs.toFixed(0)} ms from the click = ` +
			`${(clickMs / fetchMs).toFixed(2)}x fetching and parsing its page data alone (${fetchMs.toFixed(0)} ms)` +
			` (target ≤ 300 ms: ${clickMs <= 300 ? 'met' : 'NOT met'})`
	);
} finally {
	await browser.close();
}
