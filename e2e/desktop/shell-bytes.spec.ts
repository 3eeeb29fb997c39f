import { expect, test } from '@playwright/test';
import { readdirSync, statSync } from 'node:fs';
import { createConnection } from 'node:net';
import { join } from 'node:path';
import { desktopFixture, openQuietPage, startDrivenShell, startTestServer, type DrivenShell, type TestServer } from './lib';

// Bytes whose value depends on their position, so a lost, repeated or reordered piece of
// a body shows; the same formula runs in the page.
const patternByte = (i: number) => (Math.imul(i ^ (i >>> 13), 0x9e3779b1) >>> 24) & 255;
const patternSource = patternByte.toString();
const pattern = (size: number) => {
	const b = Buffer.alloc(size);
	for (let i = 0; i < size; i++) b[i] = patternByte(i);
	return b;
};

const BODY_SIZE = 24 * 1024 * 1024 + 123;
const UPLOAD_SIZE = 5 * 1024 * 1024 + 7;

// Reads `url` through the facility and checks every byte against the pattern in the page;
// with intoSize, each read offers the same array of that size for the answer.
const readAndCheckSource = `
async function readAndCheck(url, intoSize) {
  const byteAt = ${patternSource};
  const b = window.__OSTREL__;
  const options = intoSize ? { into: new Uint8Array(intoSize) } : undefined;
  const { rid } = await b.invoke('http.fetch', { method: 'GET', url, headers: [] });
  const reply = await b.invoke('http.fetch_send', { rid });
  let size = 0, wrong = -1, reads = 0, typed = true, placed = 0;
  for (;;) {
    const chunk = await b.invoke('http.fetch_read_body', { rid: reply.rid }, undefined, options);
    reads++;
    typed = typed && chunk instanceof Uint8Array;
    if (options && chunk.buffer === options.into.buffer && chunk.byteOffset === 0) placed++;
    if (chunk[chunk.length - 1] === 1) break;
    for (let j = 0; j < chunk.length - 1; j++) {
      if (wrong < 0 && chunk[j] !== byteAt(size + j)) wrong = size + j;
    }
    size += chunk.length - 1;
  }
  return { status: reply.status, size, wrong, typed, reads, placed };
}`;

async function readAndCheck(shell: DrivenShell, url: string, intoSize = 0) {
	return shell.session.executeAsyncScript<{ status: number; size: number; wrong: number; typed: boolean; reads: number; placed: number }>(
		`${readAndCheckSource}
		 const [url, intoSize, done] = arguments;
		 readAndCheck(url, intoSize).then(done, (e) => done({ error: String(e.message || e) }));`,
		[url, intoSize]
	);
}

test.describe('bytes between the page and the shell', () => {
	let fx: Awaited<ReturnType<typeof desktopFixture>>;
	let server: TestServer;
	const body = pattern(BODY_SIZE);
	const upload = pattern(UPLOAD_SIZE);
	let uploadsIntact: boolean[] = [];

	test.beforeAll(async () => {
		fx = await desktopFixture();
		server = await startTestServer({
			'/pattern': (_req, res) => {
				res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
				// Uneven writes, so chunk edges fall anywhere.
				let at = 0;
				for (let step = 65_537; at < body.length; step = (step * 3) % 3_000_017 + 1) {
					res.write(body.subarray(at, at + step));
					at += step;
				}
				res.end();
			},
			'/upload': (_req, res, received) => {
				uploadsIntact.push(received.equals(upload));
				res.writeHead(200, { 'Content-Type': 'application/octet-stream' }).end(received);
			},
			'/stall': (_req, res) => {
				res.writeHead(200, { 'Content-Type': 'text/plain' });
				res.write('first');
			},
			'/foreign': (_req, res) => res.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><title>foreign</title>')
		});
	});
	test.afterAll(async () => {
		await server?.close();
		await fx?.dispose();
	});

	const roads = [
		{ name: 'through the web process extension', env: {}, transport: 'extension' },
		{ name: 'on the loopback channel when the extension is missing', env: { OSTREL_WEB_EXTENSION_DIR: '' }, transport: 'loopback' }
	];
	for (const road of roads) {
		test.describe(road.name, () => {
			let shell: DrivenShell;
			test.beforeAll(async () => {
				shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_BACKEND_URL: server.url, ...road.env } });
				await openQuietPage(shell.session);
			});
			test.afterAll(async () => {
				await shell?.close();
			});

			test('a multi-MiB body reaches the page as Uint8Arrays, every byte in place', async () => {
				expect(await shell.session.executeScript('return window.__OSTREL_INTERNALS__.bytesTransport;')).toBe(road.transport);
				const r = await readAndCheck(shell, `${server.url}/pattern`);
				expect(r).toMatchObject({ status: 200, size: BODY_SIZE, wrong: -1, typed: true });
			});

			test('a body read into one array the page reuses arrives intact', async () => {
				// Only the extension writes answers into the page's array; the other road gives new
				// arrays, and so does the extension when the array is too small for a chunk.
				const big = await readAndCheck(shell, `${server.url}/pattern`, 1024 * 1024 + 1);
				expect(big).toMatchObject({ size: BODY_SIZE, wrong: -1, typed: true });
				expect(big.placed).toBe(road.transport === 'extension' ? big.reads : 0);
				const small = await readAndCheck(shell, `${server.url}/pattern`, 1000);
				expect(small).toMatchObject({ size: BODY_SIZE, wrong: -1, typed: true });
				expect(small.placed).toBeLessThan(small.reads);
				// An array the page detaches after offering it is left alone: the answer comes new.
				const detached = await shell.session.executeAsyncScript<{ placed: boolean; intact: boolean } | { error: string }>(
					`const [url, done] = arguments;
					 const byteAt = ${patternSource};
					 const b = window.__OSTREL__;
					 (async () => {
					   const { rid } = await b.invoke('http.fetch', { method: 'GET', url, headers: [] });
					   const reply = await b.invoke('http.fetch_send', { rid });
					   const into = new Uint8Array(1024 * 1024 + 1);
					   const read = b.invoke('http.fetch_read_body', { rid: reply.rid }, undefined, { into });
					   structuredClone(into.buffer, { transfer: [into.buffer] });
					   const chunk = await read;
					   await b.invoke('http.fetch_cancel_body', { rid: reply.rid });
					   const data = chunk.subarray(0, -1);
					   return { placed: chunk.buffer === into.buffer, intact: data.length > 0 && data.every((v, i) => v === byteAt(i)) };
					 })().then(done, (e) => done({ error: String(e.message || e) }));`,
					[`${server.url}/pattern`]
				);
				expect(detached).toEqual({ placed: false, intact: true });
			});

			test('a request body of several MiB reaches the server intact and comes back', async () => {
				uploadsIntact = [];
				const r = await shell.session.executeAsyncScript<{ size: number; wrong: number } | { error: string }>(
					`const [url, size, done] = arguments;
					 const byteAt = ${patternSource};
					 const b = window.__OSTREL__;
					 (async () => {
					   const sent = new Uint8Array(size);
					   for (let i = 0; i < size; i++) sent[i] = byteAt(i);
					   const { rid } = await b.invoke('http.fetch', { method: 'POST', url, headers: [] }, sent);
					   const reply = await b.invoke('http.fetch_send', { rid });
					   let got = 0, wrong = -1;
					   for (;;) {
					     const chunk = await b.invoke('http.fetch_read_body', { rid: reply.rid });
					     if (chunk[chunk.length - 1] === 1) break;
					     for (let j = 0; j < chunk.length - 1; j++) if (wrong < 0 && chunk[j] !== byteAt(got + j)) wrong = got + j;
					     got += chunk.length - 1;
					   }
					   return { size: got, wrong };
					 })().then(done, (e) => done({ error: String(e.message || e) }));`,
					[`${server.url}/upload`, UPLOAD_SIZE]
				);
				expect(r).toEqual({ size: UPLOAD_SIZE, wrong: -1 });
				expect(uploadsIntact).toEqual([true]);
			});

			test("the shell's failures reach the page as errors with its message", async () => {
				const message = await shell.session.executeAsyncScript<string>(
					`const done = arguments[0];
					 window.__OSTREL__.invoke('http.fetch_read_body', { rid: 987654 }).then(() => done('resolved'), (e) => done(e instanceof Error ? e.message : 'not an Error'));`
				);
				expect(message).toBe('unknown body id');
			});
		});
	}

	test.describe('the loopback channel', () => {
		let shell: DrivenShell;
		test.beforeAll(async () => {
			shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_BACKEND_URL: server.url, OSTREL_WEB_EXTENSION_DIR: '' } });
			await openQuietPage(shell.session);
		});
		test.afterAll(async () => {
			await shell?.close();
		});

		// Sends the head of a request (and `body`, if any) and gives the status line of the
		// answer, or "no answer" when none comes in time.
		const rawRequest = (port: number, head: string, body = '') =>
			new Promise<string>((resolve, reject) => {
				let received = '';
				const socket = createConnection(port, '127.0.0.1', () => socket.write(head + body));
				const timer = setTimeout(() => {
					socket.destroy();
					resolve(received.split('\r\n')[0] || 'no answer');
				}, 5000);
				socket.on('data', (d) => {
					received += String(d);
					if (received.includes('\r\n\r\n')) {
						clearTimeout(timer);
						socket.destroy();
						resolve(received.split('\r\n')[0]);
					}
				});
				socket.on('error', reject);
			});

		test('refuses a call with a wrong token or origin before reading its body', async () => {
			// The page's own first call on the channel shows its address.
			const channel = await shell.session.executeAsyncScript<string>(
				`const done = arguments[0];
				 window.__OSTREL__.invoke('http.fetch_read_body', { rid: 1 }).catch(() => {}).then(() =>
				   done(performance.getEntriesByType('resource').map((e) => e.name).find((n) => n.startsWith('http://127.0.0.1:')) ?? ''));`
			);
			const match = /^http:\/\/127\.0\.0\.1:(\d+)\/([^/]+)\/invoke\//.exec(channel);
			expect(match, channel).not.toBeNull();
			const [, portText, token] = match!;
			const port = Number(portText);
			const head = (path: string, origin: string, length: number) =>
				`POST ${path} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nOrigin: ${origin}\r\nContent-Length: ${length}\r\n\r\n`;
			const huge = 256 * 1024 * 1024;
			const cases = [
				{ name: 'wrong token', head: head(`/${'0'.repeat(token.length)}/invoke/app.name`, 'ostrel-app://localhost', huge), status: 403 },
				{ name: 'no token', head: head('/invoke/app.name', 'ostrel-app://localhost', huge), status: 403 },
				{ name: 'foreign origin', head: head(`/${token}/invoke/app.name`, 'http://127.0.0.1:1', huge), status: 403 },
				// The right token and origin reach the command, body and all.
				{ name: 'right token', head: head(`/${token}/invoke/app.name`, 'ostrel-app://localhost', 0), status: 200 }
			];
			for (const c of cases) {
				expect(await rawRequest(port, c.head), c.name).toMatch(new RegExp(`^HTTP/1\\.1 ${c.status} `));
			}
		});
	});

	test.describe('the extension', () => {
		let shell: DrivenShell;
		test.beforeAll(async () => {
			shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_BACKEND_URL: server.url } });
			await openQuietPage(shell.session);
		});
		test.afterAll(async () => {
			await shell?.close();
		});

		test('leaves no native function on app pages, and gives none to a page of another origin', async () => {
			expect(await shell.session.executeScript("return '__OSTREL_NATIVE__' in window;")).toBe(false);
			await shell.session.navigate(`${server.url}/foreign`);
			expect(await shell.session.executeScript("return '__OSTREL_NATIVE__' in window || '__OSTREL__' in window;")).toBe(false);
			await openQuietPage(shell.session);
		});

		test('listens in a private directory and drops a connection that lacks the secret, unanswered', async () => {
			const dirs = readdirSync(fx.profile.runtimeDir).filter((d) => d.startsWith('ostrel-'));
			expect(dirs).toHaveLength(1);
			const dir = join(fx.profile.runtimeDir, dirs[0]);
			expect(statSync(dir).mode & 0o777).toBe(0o700);
			// A well-formed call for app.name behind a wrong secret.
			const header = Buffer.alloc(32);
			header.writeUInt32LE(1, 0);
			header.writeUInt32LE('app.name'.length, 4);
			header.writeBigUInt64LE(1n, 8);
			header.writeUInt32LE(2, 16);
			const frame = Buffer.concat([Buffer.from('OSTRLNK1' + '0'.repeat(64)), header, Buffer.from('app.name{}')]);
			const answered = await new Promise<number>((resolve, reject) => {
				let received = 0;
				const socket = createConnection(join(dir, 'bridge.sock'), () => socket.write(frame));
				socket.on('data', (d) => (received += d.length));
				socket.on('close', () => resolve(received));
				socket.on('error', reject);
			});
			expect(answered).toBe(0);
		});

		test('a page that leaves with a read still waiting does not disturb the next page', async () => {
			const first = await shell.session.executeAsyncScript<string>(
				`const [url, done] = arguments;
				 const b = window.__OSTREL__;
				 (async () => {
				   const { rid } = await b.invoke('http.fetch', { method: 'GET', url, headers: [] });
				   const reply = await b.invoke('http.fetch_send', { rid });
				   const chunk = await b.invoke('http.fetch_read_body', { rid: reply.rid });
				   // The second read waits for bytes that never come; the page leaves meanwhile.
				   b.invoke('http.fetch_read_body', { rid: reply.rid }).catch(() => {});
				   return new TextDecoder().decode(chunk.subarray(0, chunk.length - 1));
				 })().then(done, (e) => done(String(e.message)));`,
				[`${server.url}/stall`]
			);
			expect(first).toBe('first');
			await openQuietPage(shell.session);
			const r = await readAndCheck(shell, `${server.url}/pattern`);
			expect(r).toMatchObject({ status: 200, size: BODY_SIZE, wrong: -1, typed: true });
		});
	});
});
