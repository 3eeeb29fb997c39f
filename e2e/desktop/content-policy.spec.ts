// The shell serves its files under the app's content security policy: inline script put into a
// page does not run, while the shell's own bridge (its injected script, the loopback channel
// for bytes, events sent into the page) keeps working.
import { expect, test } from '@playwright/test';
import { desktopFixture, startDrivenShell, type DrivenShell } from './lib';

function directives(policy: string): Map<string, string[]> {
	return new Map(
		policy
			.split(';')
			.map((part) => part.trim().split(/\s+/))
			.filter(([name]) => name)
			.map(([name, ...sources]) => [name, sources])
	);
}

test.describe('content security policy in the shell', () => {
	let fx: Awaited<ReturnType<typeof desktopFixture>>;
	let shell: DrivenShell;

	test.beforeAll(async () => {
		fx = await desktopFixture();
		// Without the web process extension, so that byte calls take the loopback channel.
		shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_WEB_EXTENSION_DIR: '' } });
	});
	test.afterAll(async () => {
		await shell?.close();
		await fx?.dispose();
	});

	test('every file of the table carries the policy, which lets the page reach the loopback channel only', async () => {
		const seen = await shell.session.executeAsyncScript<{ policies: (string | null)[]; transport: string }>(
			`const done = arguments[0];
			 Promise.all(['/', '/auth.html', '/some/client/route', '/theme.js', '/pdfjs/web/viewer.html', '/_app/version.json']
			   .map((path) => fetch(path).then((r) => r.headers.get('Content-Security-Policy'))))
			   .then((policies) => done({ policies, transport: window.__OSTREL_INTERNALS__.bytesTransport }));`
		);
		expect(seen.transport).toBe('loopback');
		expect(new Set(seen.policies).size).toBe(1);
		const policy = directives(seen.policies[0] ?? '');
		expect(policy.get('script-src')).toEqual(["'self'", "'wasm-unsafe-eval'"]);
		expect(policy.get('object-src')).toEqual(["'none'"]);
		const loopback = (policy.get('connect-src') ?? []).filter((source) => source.startsWith('http:'));
		expect(loopback).toHaveLength(1);
		expect(loopback[0]).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
		// The bytes road through that channel still works under the policy, and is not refused on
		// the way (a refused call would fall back to the scheme and hide it).
		const call = await shell.session.executeAsyncScript<{ name: string; refused: string[] }>(
			`const done = arguments[0];
			 const refused = [];
			 document.addEventListener('securitypolicyviolation', (event) => refused.push(event.effectiveDirective + ' ' + event.blockedURI));
			 window.__OSTREL__.invoke('app.name', {}, new Uint8Array([0, 1, 2]))
			   .then((name) => name, (e) => 'failed: ' + e.message)
			   .then((name) => setTimeout(() => done({ name, refused }), 200));`
		);
		expect(call).toEqual({ name: 'Ostrel', refused: [] });
	});

	test('an inline script put into the page does not run, and the policy reports it', async () => {
		const outcome = await shell.session.executeAsyncScript<{ ran: unknown; directive: string }>(
			`const done = arguments[0];
			 document.addEventListener('securitypolicyviolation', (event) => done({ ran: window.__x ?? null, directive: event.effectiveDirective }), { once: true });
			 document.body.append(Object.assign(document.createElement('script'), { textContent: 'window.__x = 1' }));`
		);
		expect(outcome).toEqual({ ran: null, directive: 'script-src-elem' });
		expect(await shell.session.executeScript('return window.__x ?? null')).toBeNull();
		// The shell's bridge, installed before the page's scripts, still answers.
		expect(await shell.invoke('app.version')).toBe('0.2.2');
	});
});
