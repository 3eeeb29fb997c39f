#!/usr/bin/env node
// The register screen's time to its first painted page (see ../lib/first-paint.mjs).
//   first-paint.mjs BASE_URL ORGANISATION/PROJECT REVISIONS REPS
import { timeFirstPaint } from '../lib/first-paint.mjs';

const [base, ids, revisions, repsText] = process.argv.slice(2);
const { inApp, fromNothing, fetched } = await timeFirstPaint({
	base,
	screen: `${base}/${ids}/documents/register`,
	elsewhere: `${base}/${ids}/documents/temp`,
	linkSuffix: '/documents/register',
	rowSelector: 'tbody tr[data-group-row]',
	dataUrls: [`/api/project/${ids}/documents/register?fields=data,documentStatuses`],
	reps: Number(repsText ?? 7)
});
const [fetchMs] = fetched;
const count = Number(revisions).toLocaleString('en');
const verdict = Number(revisions) === 10000 ? ` (target ≤ 300 ms: ${inApp <= 300 ? 'met' : 'NOT met'})` : '';
console.log(
	`register first painted page, ${count} revisions, opened from the sidebar: ` +
		`${inApp.toFixed(0)} ms from the click = ${(inApp / fetchMs).toFixed(2)}x ` +
		`fetching and parsing its page data alone (${fetchMs.toFixed(0)} ms)${verdict}`
);
console.log(
	`register first painted page, ${count} revisions, loaded from nothing: ` +
		`${fromNothing.toFixed(0)} ms from navigation start, the app's start-up included = ` +
		`${(fromNothing / fetchMs).toFixed(2)}x fetching and parsing its page data`
);
