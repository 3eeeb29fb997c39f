#!/usr/bin/env node
// A stand-in for the system browser in desktop tests, started by the shell's URL opener through
// the test profile's default handler for http(s). It does what a person in a browser does on
// the backend's development sign-in page, over real HTTP: open the page, pick the identity in
// OSTREL_STAND_IN_EMAIL, follow the redirect to the native-callback page, and let the desktop
// open the app's link it hands over, which starts the program a second time.
//
// Usage: stand-in-browser.mjs <program> <url>. Appends one line per step to
// OSTREL_STAND_IN_BROWSER_LOG.
import { spawn } from 'node:child_process';
import { appendFileSync } from 'node:fs';

const [program, address] = process.argv.slice(2);
const logFile = process.env.OSTREL_STAND_IN_BROWSER_LOG;

function log(line) {
	if (logFile) appendFileSync(logFile, line + '\n');
}

function hidden(page, name) {
	const match = new RegExp(`name="${name}" value="([^"]*)"`).exec(page);
	return match ? match[1].replaceAll('&amp;', '&').replaceAll('&quot;', '"').replaceAll('&lt;', '<').replaceAll('&gt;', '>').replaceAll('&#39;', "'") : '';
}

async function main() {
	const url = new URL(address);
	log(`opened ${url.pathname}`);
	const page = await fetch(url);
	const html = await page.text();
	if (!page.ok) throw new Error(`the sign-in page answered ${page.status}`);
	const action = /<form method="post" action="([^"]+)"/.exec(html)?.[1];
	if (!action) throw new Error('the sign-in page has no form');
	const form = new URLSearchParams({
		email: process.env.OSTREL_STAND_IN_EMAIL ?? 'admin@ostrel.test',
		returnTo: hidden(html, 'returnTo'),
		platform: hidden(html, 'platform'),
		native: hidden(html, 'native'),
		state: hidden(html, 'state')
	});
	const signedIn = await fetch(new URL(action, url), { method: 'POST', body: form, redirect: 'manual' });
	const location = signedIn.headers.get('location');
	if (signedIn.status !== 302 || !location) throw new Error(`the sign-in answered ${signedIn.status}`);
	const callback = new URL(location, url);
	log(`redirected to ${callback.pathname}`);
	const landing = await fetch(callback);
	if (!landing.ok) throw new Error(`the native-callback page answered ${landing.status}`);
	// The page's own rule (covered by its unit tests): the app's scheme, the token as issued,
	// the return address encoded.
	const query = callback.searchParams;
	const handOff = `ostrel://oauth-callback?token=${query.get('token')}&returnTo=${encodeURIComponent(query.get('returnTo') ?? '/')}`;
	const second = spawn(program, [handOff], { stdio: 'ignore', env: process.env });
	const code = await new Promise((resolve) => second.once('exit', resolve));
	log(`handed over: ${code}`);
}

main().catch((error) => {
	log(`failed: ${error && error.message}`);
	process.exit(1);
});
