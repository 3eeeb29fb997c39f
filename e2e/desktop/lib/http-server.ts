// A small loopback HTTP server for tests of the shell's HTTP facility.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export type Route = (req: IncomingMessage, res: ServerResponse, body: Buffer) => void;

export interface TestServer {
	url: string; // http://127.0.0.1:PORT, no trailing "/"
	port: number;
	/** Every request seen, in order: method, path and headers. */
	requests: { method: string; path: string; headers: IncomingMessage['headers'] }[];
	close(): Promise<void>;
}

/** Serves `routes` by exact path (query ignored); anything else is 404. */
export async function startTestServer(routes: Record<string, Route>): Promise<TestServer> {
	const requests: TestServer['requests'] = [];
	const server = createServer((req, res) => {
		const chunks: Buffer[] = [];
		req.on('data', (c: Buffer) => chunks.push(c));
		req.on('end', () => {
			const path = (req.url ?? '/').split('?')[0];
			requests.push({ method: req.method ?? 'GET', path: req.url ?? '/', headers: req.headers });
			const route = routes[path];
			if (route) route(req, res, Buffer.concat(chunks));
			else res.writeHead(404).end('not found');
		});
	});
	await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
	const port = (server.address() as AddressInfo).port;
	return {
		url: `http://127.0.0.1:${port}`,
		port,
		requests,
		close: () =>
			new Promise<void>((resolve) => {
				server.closeAllConnections();
				server.close(() => resolve());
			})
	};
}
