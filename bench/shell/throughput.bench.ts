// HTTP facility throughput: a 200 MB body from a loopback server read through the shell into
// the page, against curl on the same URL. Run through Playwright's runner (see ./run) so that it
// can use the desktop test library; it prints its figure and asserts nothing.
import { test } from '@playwright/test';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { desktopFixture, openQuietPage, startDrivenShell, type Session } from '../../e2e/desktop/lib';

const SIZE = Number(process.env.OSTREL_BENCH_MB ?? 200) * 1024 * 1024;
const ROUNDS = Number(process.env.OSTREL_BENCH_RUNS ?? 3);

test('HTTP facility throughput against curl', async () => {
	test.setTimeout(600_000);
	const block = Buffer.alloc(1 << 20, 0x5a);
	const server = createServer((req, res) => {
		// Only the measured body is big: the UI's own start-up requests reach this server too.
		if (req.url !== '/body') return void res.writeHead(404).end();
		// CORS lets the page fetch the body directly too: the web view's own ceiling.
		res.writeHead(200, {
			'Content-Type': 'application/octet-stream',
			'Content-Length': SIZE,
			'Access-Control-Allow-Origin': '*'
		});
		let sent = 0;
		const pump = () => {
			while (sent < SIZE) {
				sent += block.length;
				if (!res.write(block)) return void res.once('drain', pump);
			}
			res.end();
		};
		pump();
	});
	await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
	const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
	const fx = await desktopFixture();
	const shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_BACKEND_URL: base } });
	try {
		// A page where no UI code runs, so the page's time is the reads' alone.
		await openQuietPage(shell.session);
		const curlSeconds: number[] = [];
		const reusedSeconds: number[] = [];
		const reusedReads: number[] = [];
		const freshSeconds: number[] = [];
		const webViewSeconds: number[] = [];
		for (let i = 0; i < ROUNDS; i++) {
			const t0 = process.hrtime.bigint();
			// Asynchronous: the server answering curl runs in this very process.
			await promisify(execFile)('curl', ['-sS', '-o', '/dev/null', `${base}/body`]);
			curlSeconds.push(Number(process.hrtime.bigint() - t0) / 1e9);
			const r = await readThroughShell(shell.session, `${base}/body`, true);
			reusedSeconds.push(r.ms / 1000);
			reusedReads.push(r.reads);
		}
		// A new array per read churns through the engine's memory, so these rounds come after.
		for (let i = 0; i < ROUNDS; i++) freshSeconds.push((await readThroughShell(shell.session, `${base}/body`, false)).ms / 1000);
		// The web view's own fetch churns through its memory; it runs after every shell round, so
		// that it cannot slow them.
		for (let i = 0; i < ROUNDS; i++) {
			const direct = await shell.session.executeAsyncScript<{ bytes: number; ms: number }>(
				`const [url, done] = arguments;
				 const start = performance.now();
				 (async () => {
				   const reader = (await fetch(url)).body.getReader();
				   let bytes = 0;
				   for (;;) {
				     const { done: end, value } = await reader.read();
				     if (end) break;
				     bytes += value.length;
				   }
				   done({ bytes, ms: performance.now() - start });
				 })().catch((e) => done({ bytes: -1, ms: String(e) }));`,
				[`${base}/body`]
			);
			if (direct.bytes !== SIZE) throw new Error(`the web view read ${direct.bytes} bytes`);
			webViewSeconds.push(direct.ms / 1000);
		}
		const best = (xs: number[]) => Math.min(...xs);
		const mbps = (s: number) => (SIZE / 1048576 / s).toFixed(0);
		const rounds = (xs: number[]) => xs.map((x) => x.toFixed(3)).join(', ');
		const ratio = (xs: number[]) => (best(curlSeconds) / best(xs)).toFixed(2);
		console.log(
			`HTTP throughput (${SIZE >> 20} MB, best of ${ROUNDS}), read into one array the page reuses: shell ${best(reusedSeconds).toFixed(3)} s ` +
				`(${mbps(best(reusedSeconds))} MiB/s), ${reusedReads[reusedSeconds.indexOf(best(reusedSeconds))]} reads (rounds: ${rounds(reusedSeconds)} s), ` +
				`curl ${best(curlSeconds).toFixed(3)} s (${mbps(best(curlSeconds))} MiB/s), ratio ${ratio(reusedSeconds)} of curl (target >= 0.5)`
		);
		console.log(
			`HTTP throughput, a new array per read: shell ${best(freshSeconds).toFixed(3)} s (${mbps(best(freshSeconds))} MiB/s) ` +
				`(rounds: ${rounds(freshSeconds)} s), ratio ${ratio(freshSeconds)} of curl`
		);
		console.log(
			`HTTP throughput reference: the web view's own fetch of the same URL ${best(webViewSeconds).toFixed(3)} s ` +
				`(${mbps(best(webViewSeconds))} MiB/s), ratio ${ratio(webViewSeconds)} of curl`
		);
	} finally {
		await shell.close();
		await fx.dispose();
		server.close();
	}
});

// Reads the body through the facility: each chunk into a new array, or all into one array the
// page keeps (a chunk plus its flag byte), as a reader does that is done with a chunk before
// it asks for the next.
async function readThroughShell(session: Session, url: string, reuse: boolean) {
	const r = await session.executeAsyncScript<{ bytes: number; ms: number; reads: number }>(
		`const [url, reuse, done] = arguments;
		 const b = window.__OSTREL__;
		 const options = reuse ? { into: new Uint8Array(1024 * 1024 + 1) } : undefined;
		 (async () => {
		   const start = performance.now();
		   const { rid } = await b.invoke('http.fetch', { method: 'GET', url, headers: [] });
		   const reply = await b.invoke('http.fetch_send', { rid });
		   let bytes = 0, reads = 0;
		   for (;;) {
		     const chunk = await b.invoke('http.fetch_read_body', { rid: reply.rid }, undefined, options);
		     reads++;
		     if (chunk[chunk.length - 1] === 1) break;
		     bytes += chunk.length - 1;
		   }
		   done({ bytes, ms: performance.now() - start, reads });
		 })().catch((e) => done({ bytes: -1, ms: String(e) }));`,
		[url, reuse]
	);
	if (r.bytes !== SIZE) throw new Error(`shell read ${r.bytes} bytes`);
	return r;
}
