// Puts the building-model viewer's runtime files into the app's own files under /ifc/: the IFC
// parser's wasm and the model library's worker. The viewer code itself is an ordinary chunk loaded
// when a model is opened; these two are fetched by that code at run time, so they are copied as
// they are. Nothing is fetched from a CDN. The page is not cross-origin isolated, so the parser
// runs single-threaded and its threaded build is not shipped.
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import type { Plugin } from 'vite';

const here = path.dirname(fileURLToPath(import.meta.url));

// Path under the app's files → file in node_modules. The names are those model-files.ts asks for.
const FILES = new Map<string, string>([
	['ifc/web-ifc.wasm', path.join(here, 'node_modules/web-ifc/web-ifc.wasm')],
	['ifc/fragments-worker.mjs', path.join(here, 'node_modules/@thatopen/fragments/dist/Worker/worker.min.mjs')]
]);

export function modelViewerAssets(): Plugin {
	return {
		name: 'ostrel-model-viewer-assets',
		configureServer(server) {
			server.middlewares.use(async (req, res, next) => {
				const file = FILES.get((req.url ?? '').split('?')[0].slice(1));
				if (!file) return next();
				try {
					res.setHeader('Content-Type', file.endsWith('.wasm') ? 'application/wasm' : 'text/javascript');
					res.end(await readFile(file));
				} catch (error) {
					next(error);
				}
			});
		},
		async generateBundle() {
			// SvelteKit also builds for the server; only the client build's files are served.
			if (this.environment && this.environment.name !== 'client') return;
			for (const [fileName, file] of FILES) this.emitFile({ type: 'asset', fileName, source: await readFile(file) });
		}
	};
}
