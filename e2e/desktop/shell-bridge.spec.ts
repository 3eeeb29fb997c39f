import { expect, test } from '@playwright/test';
import { request } from 'node:http';
import { desktopFixture, openQuietPage, startDrivenShell, type DrivenShell } from './lib';

/** One raw HTTP request, with exactly the headers given (Host included). */
function rawPost(url: URL, method: string, headers: Record<string, string>): Promise<{ status: number; text: string }> {
	return new Promise((resolve, reject) => {
		const req = request({ host: url.hostname, port: url.port, path: url.pathname + url.search, method, headers, setHost: false }, (res) => {
			const parts: Buffer[] = [];
			res.on('data', (c: Buffer) => parts.push(c));
			res.on('end', () => resolve({ status: res.statusCode ?? 0, text: Buffer.concat(parts).toString('utf8') }));
		});
		req.on('error', reject);
		req.end();
	});
}

test.describe('shell page and bridge', () => {
	let fx: Awaited<ReturnType<typeof desktopFixture>>;
	let shell: DrivenShell;

	test.beforeAll(async () => {
		fx = await desktopFixture();
		shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile });
	});
	test.afterAll(async () => {
		await shell?.close();
		await fx?.dispose();
	});

	test('serves the entry page from the embedded table on the app origin', async () => {
		expect(await shell.session.currentUrl()).toMatch(/^ostrel-app:\/\/localhost\//);
		const page = await shell.session.executeAsyncScript<{ type: string; html: boolean }>(
			`const done = arguments[0];
			 fetch('/some/client/route/').then(async (r) => done({ type: r.headers.get('Content-Type'), html: (await r.text()).includes('<html') }));`
		);
		expect(page.type).toContain('text/html');
		expect(page.html).toBe(true);
	});

	test('the bridge answers with the configuration and window label', async () => {
		expect(await shell.invoke('app.version')).toBe('0.2.2');
		expect(await shell.invoke('app.name')).toBe('Ostrel');
		const globals = await shell.session.executeScript<{ label: string; scheme: string; internals: boolean }>(
			'return { label: window.__OSTREL__.windowLabel, scheme: window.__OSTREL__.config.deepLinkScheme, internals: !!window.__OSTREL_INTERNALS__ };'
		);
		expect(globals).toEqual({ label: 'main', scheme: 'ostrel', internals: true });
	});

	test('without the extension, calls carrying bytes use the loopback channel, which answers only the calling window\'s app pages', async () => {
		// The channel is the road when the web process extension is missing.
		const own = await desktopFixture();
		const channelShell = await startDrivenShell({ desktop: own.desktop, profile: own.profile, env: { OSTREL_WEB_EXTENSION_DIR: '' } });
		try {
			await checkChannel(channelShell);
		} finally {
			await channelShell.close();
			await own.dispose();
		}
	});
});

/** The channel answers the page's own call and refuses everything else. */
async function checkChannel(shell: DrivenShell) {
	await openQuietPage(shell.session);
	// The page's own request reveals the channel's address, token included.
	const seen = await shell.session.executeAsyncScript<{ url: string; name: string }>(
		`const done = arguments[0];
		 const original = window.fetch;
		 let url = '';
		 window.fetch = (input, init) => { url = String(input); return original(input, init); };
		 window.__OSTREL__.invoke('app.name', {}, new Uint8Array([0, 1, 2]))
		   .then((name) => done({ url, name }), (e) => done({ url, name: 'failed: ' + e.message }))
		   .finally(() => { window.fetch = original; });`
	);
	expect(seen.name).toBe('Ostrel');
	const channel = new URL(seen.url);
	expect(channel.origin).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
	const app = 'ostrel-app://localhost';
	const host = channel.host;
	const wrongToken = new URL(channel.href.replace(/\/[0-9a-f]{64}\//, `/${'0'.repeat(64)}/`));
	const cases: { name: string; url: URL; method: string; headers: Record<string, string>; status: number; text?: string }[] = [
		{ name: 'the page\'s own call', url: channel, method: 'POST', headers: { Host: host, Origin: app }, status: 200, text: '"Ostrel"' },
		// Refused on its headers, before any body is read.
		{ name: 'a wrong token', url: wrongToken, method: 'POST', headers: { Host: host, Origin: app }, status: 403, text: 'forbidden' },
		{ name: 'no Origin', url: channel, method: 'POST', headers: { Host: host }, status: 403 },
		{ name: 'another Origin', url: channel, method: 'POST', headers: { Host: host, Origin: 'http://127.0.0.1:9' }, status: 403 },
		{ name: 'a name rebound to loopback', url: channel, method: 'POST', headers: { Host: `rebound.example:${channel.port}`, Origin: app }, status: 403 },
		{ name: 'a GET', url: channel, method: 'GET', headers: { Host: host, Origin: app }, status: 400, text: 'command not allowed: app.name' }
	];
	for (const c of cases) {
		const r = await rawPost(c.url, c.method, c.headers);
		expect({ case: c.name, status: r.status }).toEqual({ case: c.name, status: c.status });
		if (c.text) expect(r.text).toBe(c.text);
	}
}
