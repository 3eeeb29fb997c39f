#!/usr/bin/env node
// The mail inbox's time to its first painted page (see ../lib/first-paint.mjs). The screen paints
// from its first read (the newest 100) and reads the whole inbox after it, so the baseline is
// the first read; the whole read is timed beside it.
//   first-paint.mjs BASE_URL ORGANISATION/PROJECT MAIL_ITEMS REPS
import { timeFirstPaint } from '../lib/first-paint.mjs';

const [base, ids, items, repsText] = process.argv.slice(2);
const { inApp, fromNothing, fetched } = await timeFirstPaint({
	base,
	screen: `${base}/${ids}/mail/inbox`,
	// A screen of the same project whose sidebar leads to the inbox.
	elsewhere: `${base}/${ids}/mail/drafts`,
	linkSuffix: '/mail/inbox',
	rowSelector: 'tbody a[data-mail-link]',
	dataUrls: [`/api/project/${ids}/mail/inbox?limit=100`, `/api/project/${ids}/mail/inbox`],
	reps: Number(repsText ?? 7),
	timeout: 180_000
});
const [fetchMs, wholeMs] = fetched;
const count = Number(items).toLocaleString('en');
console.log(
	`mail inbox first painted page, ${count} mail items, opened from the sidebar: ` +
		`${inApp.toFixed(0)} ms from the click = ${(inApp / fetchMs).toFixed(2)}x ` +
		`fetching and parsing its first read alone (${fetchMs.toFixed(0)} ms; the whole inbox: ` +
		`${wholeMs.toFixed(0)} ms) (target ≤ 300 ms: ${inApp <= 300 ? 'met' : 'NOT met'})`
);
console.log(
	`mail inbox first painted page, ${count} mail items, loaded from nothing: ` +
		`${fromNothing.toFixed(0)} ms from navigation start, the app's start-up included = ` +
		`${(fromNothing / fetchMs).toFixed(2)}x fetching and parsing its first read`
);
