// A screen's time to its first painted page in headless Chromium against the running server,
// next to the least any screen can do with the same data: fetching and parsing its page data, in
// the same page and the same run. Timed two ways: opened from the sidebar of the running app (how
// people reach it, the clock starting at the click) and loaded from nothing (navigation start,
// the app's own start-up included). Signs in as the demo administrator.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(fileURLToPath(new URL('../../e2e/package.json', import.meta.url)));
const { chromium } = require('playwright-core');

// Stamps the moment the first row matching `selector` exists and a frame has been painted after
// it; `window.__watchFromClick()` starts watching again for a navigation inside the app.
const STAMP_FIRST_PAINT = (selector) => {
	const watch = () => {
		window.__firstPaint = undefined;
		const observer = new MutationObserver(() => {
			if (!document.querySelector(selector)) return;
			observer.disconnect();
			requestAnimationFrame(() => setTimeout(() => (window.__firstPaint = performance.now())));
		});
		observer.observe(document.body, { childList: true, subtree: true });
	};
	window.__watchFromClick = () => {
		document.addEventListener('click', () => (window.__clickedAt = performance.now()), { capture: true, once: true });
		watch();
	};
	document.addEventListener('DOMContentLoaded', watch);
};

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/**
 * Medians over `reps` rounds after one warm-up round: `inApp` from the click on the sidebar link
 * (whose address ends in `linkSuffix`, on the page `elsewhere`), `fromNothing` from navigation
 * start of `screen`, and `fetched[i]` for fetching and parsing `dataUrls[i]`.
 */
export async function timeFirstPaint({ base, screen, elsewhere, linkSuffix, rowSelector, dataUrls, reps, timeout = 60_000 }) {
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
		await context.addInitScript(STAMP_FIRST_PAINT, rowSelector);
		const page = await context.newPage();
		const inApp = [];
		const fromNothing = [];
		const fetched = dataUrls.map(() => []);
		for (let i = 0; i <= reps; i++) {
			await page.goto(elsewhere);
			const link = page.locator(`a[href$="${linkSuffix}"]`).first();
			await link.waitFor();
			await page.waitForTimeout(300);
			await page.evaluate(() => window.__watchFromClick());
			await link.click();
			await page.waitForFunction(() => window.__firstPaint !== undefined, null, { timeout });
			const clicked = await page.evaluate(() => window.__firstPaint - window.__clickedAt);

			await page.goto(screen);
			await page.waitForFunction(() => window.__firstPaint !== undefined, null, { timeout });
			const painted = await page.evaluate(() => window.__firstPaint);
			const times = await page.evaluate(async (urls) => {
				const result = [];
				for (const url of urls) {
					const start = performance.now();
					const reply = await fetch(url, { credentials: 'include' });
					await reply.json();
					result.push(performance.now() - start);
				}
				return result;
			}, dataUrls);
			if (i === 0) continue; // the first load fills the caches
			inApp.push(clicked);
			fromNothing.push(painted);
			times.forEach((time, n) => fetched[n].push(time));
		}
		return { inApp: median(inApp), fromNothing: median(fromNothing), fetched: fetched.map(median) };
	} finally {
		await browser.close();
	}
}
