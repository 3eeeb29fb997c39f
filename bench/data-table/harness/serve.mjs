// A static file server for the built test page; every unknown path gets index.html,
// so the page can sit under any route-like path (the bulk actions follow the path).
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

const TYPES = {
	'.html': 'text/html; charset=utf-8',
	'.js': 'text/javascript',
	'.css': 'text/css',
	'.svg': 'image/svg+xml'
};

/** Starts serving `root` on a free loopback port; resolves to the server and its base URL. */
export function serve(root) {
	const server = createServer((request, response) => {
		const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
		const asset = path.includes('/assets/') ? join(root, path.slice(path.indexOf('/assets/'))) : '';
		const file = asset && existsSync(asset) && statSync(asset).isFile() ? asset : join(root, 'index.html');
		response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
		createReadStream(file).pipe(response);
	});
	return new Promise((resolve) => {
		server.listen(0, '127.0.0.1', () => {
			const { port } = server.address();
			resolve({ server, url: `http://127.0.0.1:${port}` });
		});
	});
}
