// Loads one route of a built static SPA in Chromium and sums the JS and CSS it fetched,
// each file Brotli-compressed at the highest quality. Prints JSON: { files, rawBytes, brotliBytes }.
import { createReadStream, existsSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { chromium } from '@playwright/test';

const [root, route] = process.argv.slice(2);
const types = { '.js': 'text/javascript', '.css': 'text/css', '.html': 'text/html', '.svg': 'image/svg+xml', '.json': 'application/json' };

const server = createServer((request, response) => {
	const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
	let file = join(root, path);
	if (!existsSync(file) || statSync(file).isDirectory()) file = join(root, 'index.html');
	response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
	createReadStream(file).pipe(response);
});
// /api is not served: the sign-in page must render without a backend (a 404 layout reply keeps it).
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage();
const loaded = new Set();
page.on('response', (reply) => {
	const url = new URL(reply.url());
	if (/\.(js|css)$/.test(url.pathname)) loaded.add(url.pathname);
});
await page.goto(base + route, { waitUntil: 'networkidle' });
await browser.close();
server.close();

let rawBytes = 0;
let brotliBytes = 0;
for (const path of loaded) {
	const body = readFileSync(join(root, path));
	rawBytes += body.length;
	brotliBytes += brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
}
console.log(JSON.stringify({ files: loaded.size, rawBytes, brotliBytes }));
