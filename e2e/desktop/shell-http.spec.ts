import { expect, test } from '@playwright/test';
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { desktopFixture, openQuietPage, shellFetchSource, startDrivenShell, startTestServer, waitFor, type DrivenShell, type TestServer } from './lib';

interface FetchResult {
	status: number;
	statusText: string;
	url: string;
	headers: [string, string][];
	reads: number;
	body: number[];
}

async function pageFetch(shell: DrivenShell, url: string, init: Record<string, unknown> = {}): Promise<FetchResult> {
	const r = await shell.session.executeAsyncScript<{ ok: boolean; value?: FetchResult; error?: string }>(
		`${shellFetchSource}
		 const [url, init, done] = arguments;
		 shellFetch(url, init).then((value) => done({ ok: true, value }), (e) => done({ ok: false, error: String(e.message || e) }));`,
		[url, init]
	);
	if (!r.ok) throw new Error(r.error);
	return r.value!;
}

const text = (r: FetchResult) => Buffer.from(r.body).toString('utf8');
const allBytes = Array.from({ length: 256 }, (_, i) => i);

test.describe('shell HTTP facility', () => {
	let fx: Awaited<ReturnType<typeof desktopFixture>>;
	let server: TestServer;
	// Paths whose connection the server saw closed.
	const closedConnections = new Set<string>();

	test.beforeAll(async () => {
		fx = await desktopFixture();
		server = await startTestServer({
			'/set-cookie': (_req, res) =>
				res.writeHead(200, { 'Set-Cookie': 'sid=abc123; Path=/; HttpOnly; Max-Age=3600' }).end('set'),
			'/echo-cookie': (req, res) => res.writeHead(200).end(req.headers.cookie ?? ''),
			'/empty-chunked': (_req, res) => {
				res.writeHead(200, { 'Transfer-Encoding': 'chunked' });
				res.end();
			},
			'/no-content': (_req, res) => res.writeHead(204).end(),
			'/echo': (req, res, body) =>
				res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'X-Method': req.method ?? '' }).end(body),
			'/big': (_req, res) => {
				const block = Buffer.alloc(1 << 20);
				for (let i = 0; i < block.length; i++) block[i] = (i * 7) & 0xff;
				res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
				for (let i = 0; i < 9; i++) res.write(block);
				res.end();
			},
			'/hop': (req, res) => {
				const n = Number(new URL(req.url!, 'http://x').searchParams.get('n'));
				res.writeHead(302, { Location: n > 0 ? `/hop?n=${n - 1}` : '/echo-cookie' }).end();
			},
			'/see-other': (_req, res) => res.writeHead(303, { Location: '/echo' }).end(),
			// Redirects to wherever the query's `to` says, after `n` hops on this server.
			'/away': (req, res) => {
				const q = new URL(req.url!, 'http://x').searchParams;
				const n = Number(q.get('n') ?? 0);
				const to = q.get('to')!;
				res.writeHead(302, { Location: n > 0 ? `/away?n=${n - 1}&to=${encodeURIComponent(to)}` : to }).end();
			},
			'/stall': (_req, res) => {
				res.writeHead(200, { 'Content-Type': 'text/plain' });
				res.write('first');
			},
			// A body that never ends, and a reply that never comes, both left to the page.
			'/left-unread': (req, res) => {
				req.socket.once('close', () => closedConnections.add('/left-unread'));
				res.writeHead(200, { 'Content-Type': 'text/plain' });
				res.write('first');
			},
			'/never-answered': () => {},
			'/left-unanswered': (req) => {
				req.socket.once('close', () => closedConnections.add('/left-unanswered'));
			}
		});
	});
	test.afterAll(async () => {
		await server?.close();
		await fx?.dispose();
	});

	test('a cookie set on one run is sent on the next, and the jar file is private', async () => {
		const env = { OSTREL_BACKEND_URL: server.url };
		const first = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env });
		await openQuietPage(first.session);
		expect(text(await pageFetch(first, `${server.url}/set-cookie`))).toBe('set');
		await first.close();

		const jar = join(fx.profile.appDataDir, 'cookies.txt');
		expect(statSync(jar).mode & 0o777).toBe(0o600);

		const second = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env });
		try {
			await openQuietPage(second.session);
			expect(text(await pageFetch(second, `${server.url}/echo-cookie`))).toBe('sid=abc123');
			// The cookie belongs to the shell's jar, never to the web view.
			expect(await second.session.executeScript('return document.cookie')).toBe('');
		} finally {
			await second.close();
		}
	});

	test.describe('on one running shell', () => {
		let shell: DrivenShell;
		test.beforeAll(async () => {
			shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_BACKEND_URL: server.url } });
			await openQuietPage(shell.session);
		});
		test.afterAll(async () => {
			await shell?.close();
		});

		test('a chunked body of 0 bytes ends after one read that carries only the end flag', async () => {
			const r = await pageFetch(shell, `${server.url}/empty-chunked`);
			expect(r.status).toBe(200);
			expect(r.reads).toBe(1);
			expect(r.body).toEqual([]);
		});

		test('a 204 reply has no body to read', async () => {
			const r = await pageFetch(shell, `${server.url}/no-content`);
			expect(r).toMatchObject({ status: 204, reads: 0, body: [] });
		});

		test('bodies travel binary-safe in both directions', async () => {
			const r = await pageFetch(shell, `${server.url}/echo`, {
				method: 'POST',
				headers: [['Content-Type', 'application/octet-stream']],
				body: allBytes
			});
			expect(r.headers).toContainEqual(['X-Method', 'POST']);
			expect(r.body).toEqual(allBytes);
		});

		test('a large body arrives complete and in order', async () => {
			const r = await shell.session.executeAsyncScript<{ size: number; ok: boolean }>(
				`${shellFetchSource}
				 const done = arguments[arguments.length - 1];
				 shellFetch(arguments[0]).then((res) => {
				   let ok = true;
				   for (let i = 0; i < res.body.length; i++) if (res.body[i] !== (((i % 1048576) * 7) & 255)) { ok = false; break; }
				   done({ size: res.body.length, ok });
				 }, (e) => done({ size: -1, ok: String(e) }));`,
				[`${server.url}/big`]
			);
			expect(r).toEqual({ size: 9 << 20, ok: true });
		});

		test('redirects are followed up to maxRedirections, and 303 turns a POST into a GET', async () => {
			const followed = await pageFetch(shell, `${server.url}/hop?n=2`);
			expect(followed.status).toBe(200);
			expect(followed.url).toBe(`${server.url}/echo-cookie`);

			const limited = await pageFetch(shell, `${server.url}/hop?n=2`, { maxRedirections: 1 });
			expect(limited.status).toBe(302);
			expect(limited.url).toBe(`${server.url}/hop?n=1`);

			const seeOther = await pageFetch(shell, `${server.url}/see-other`, { method: 'POST', body: [1, 2, 3] });
			expect(seeOther.headers).toContainEqual(['X-Method', 'GET']);
			expect(seeOther.body).toEqual([]);
		});

		test('URLs outside the scope are refused before any request is sent', async () => {
			const before = server.requests.length;
			const outside = [
				`http://localhost:${server.port}/echo`,
				`http://127.0.0.1:${server.port + 1}/echo`,
				`https://127.0.0.1:${server.port}/echo`,
				`http://sub.127.0.0.1:${server.port}/echo`,
				`http://127.0.0.1:${server.port}@localhost:${server.port}/echo`
			];
			for (const url of outside) {
				await expect(pageFetch(shell, url)).rejects.toThrow(`url not allowed on the configured scope: ${url}`);
			}
			expect(server.requests.length).toBe(before);
		});

		test('a redirect out of the scope is refused without being sent, on any hop', async () => {
			const elsewhere = await startTestServer({ '/echo': (_req, res) => res.writeHead(200).end('reached') });
			try {
				const targets = [
					`${elsewhere.url}/echo`,
					`http://localhost:${elsewhere.port}/echo`,
					`https://127.0.0.1:${server.port}/echo`,
					`http://localhost:${server.port}/echo`
				];
				for (const to of targets) {
					for (const n of [0, 2]) {
						const url = `${server.url}/away?n=${n}&to=${encodeURIComponent(to)}`;
						await expect(pageFetch(shell, url), `${to} after ${n} hops`).rejects.toThrow(`url not allowed on the configured scope: ${to}`);
					}
				}
				expect(elsewhere.requests).toEqual([]);
				// A hop that stays in the scope is still followed.
				const inside = await pageFetch(shell, `${server.url}/away?n=1&to=${encodeURIComponent(`${server.url}/echo-cookie`)}`);
				expect(inside.status).toBe(200);
			} finally {
				await elsewhere.close();
			}
		});

		test('cancelling a body stops its reads', async () => {
			const r = await shell.session.executeAsyncScript<{ first: string; after: string }>(
				`const [url, done] = arguments;
				 const b = window.__OSTREL__;
				 (async () => {
				   const { rid } = await b.invoke('http.fetch', { method: 'GET', url, headers: [] });
				   const reply = await b.invoke('http.fetch_send', { rid });
				   const chunk = await b.invoke('http.fetch_read_body', { rid: reply.rid });
				   const first = new TextDecoder().decode(chunk.subarray(0, chunk.length - 1));
				   const pending = b.invoke('http.fetch_read_body', { rid: reply.rid }).then(() => 'resolved', (e) => e.message);
				   await b.invoke('http.fetch_cancel_body', { rid: reply.rid });
				   done({ first, after: await pending });
				 })().catch((e) => done({ first: 'error', after: String(e.message) }));`,
				[`${server.url}/stall`]
			);
			expect(r).toEqual({ first: 'first', after: 'Request cancelled' });
		});

		test('leaving the page closes the connections of its unread bodies and unanswered requests', async () => {
			const started = await shell.session.executeAsyncScript<string>(
				`const [base, done] = arguments;
				 const b = window.__OSTREL__;
				 (async () => {
				   const { rid } = await b.invoke('http.fetch', { method: 'GET', url: base + '/left-unread', headers: [] });
				   const reply = await b.invoke('http.fetch_send', { rid });
				   const chunk = await b.invoke('http.fetch_read_body', { rid: reply.rid });
				   const pending = await b.invoke('http.fetch', { method: 'GET', url: base + '/left-unanswered', headers: [] });
				   b.invoke('http.fetch_send', { rid: pending.rid }).catch(() => {});
				   return new TextDecoder().decode(chunk.subarray(0, chunk.length - 1));
				 })().then(done, (e) => done(String(e.message)));`,
				[server.url]
			);
			expect(started).toBe('first');
			await waitFor(() => server.requests.some((r) => r.path === '/left-unanswered'));
			expect([...closedConnections]).toEqual([]);

			await openQuietPage(shell.session);
			await waitFor(() => closedConnections.size === 2);
			expect([...closedConnections].sort()).toEqual(['/left-unanswered', '/left-unread']);
		});

		test('a request cancelled before it is sent, or while its reply is awaited, fails with "Request cancelled"', async () => {
			for (const inFlight of [false, true]) {
				const path = inFlight ? '/never-answered' : '/echo';
				await shell.session.executeAsyncScript(
					`const [url, inFlight, done] = arguments;
					 const b = window.__OSTREL__;
					 (async () => {
					   const { rid } = await b.invoke('http.fetch', { method: 'GET', url, headers: [] });
					   window.__rid = rid;
					   if (!inFlight) await b.invoke('http.fetch_cancel', { rid });
					   window.__sent = b.invoke('http.fetch_send', { rid }).then(() => 'answered', (e) => e.message);
					 })().then(() => done(null), (e) => done(String(e.message)));`,
					[`${server.url}${path}`, inFlight]
				);
				if (inFlight) {
					// Cancelled only once the server holds the request.
					await waitFor(() => server.requests.some((r) => r.path === path));
					await shell.session.executeAsyncScript(
						`const done = arguments[0];
						 window.__OSTREL__.invoke('http.fetch_cancel', { rid: window.__rid }).then(() => done(null), (e) => done(e.message));`
					);
				}
				const outcome = await shell.session.executeAsyncScript<string>('window.__sent.then(arguments[0]);');
				expect(outcome, inFlight ? 'in flight' : 'before the send').toBe('Request cancelled');
			}
		});
	});
});
