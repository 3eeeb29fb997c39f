// Puts the PDF viewer page's files into the app's own files under /pdfjs/: the renderer, its
// worker, viewer components, standard fonts, character maps and wasm from pdfjs-dist, and our
// bridge script built from src/lib/components/document-viewer/pdf/viewer-page/bridge.ts. The
// page itself (static/pdfjs/web/viewer.html) is a static file. Nothing is fetched from a CDN.
import { readFile, readdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { build, type Plugin } from 'vite';

const here = path.dirname(fileURLToPath(import.meta.url));
const pdfjsRoot = path.join(here, 'node_modules', 'pdfjs-dist');
const bridgeEntry = path.join(here, 'src/lib/components/document-viewer/pdf/viewer-page/bridge.ts');
const BRIDGE_FILE = 'pdfjs/web/viewer-bridge.js';

// Package path → path under the app's files.
const FILES: [string, string][] = [
	['build/pdf.min.mjs', 'pdfjs/build/pdf.min.mjs'],
	['build/pdf.worker.min.mjs', 'pdfjs/build/pdf.worker.min.mjs'],
	['web/pdf_viewer.mjs', 'pdfjs/web/pdf_viewer.mjs'],
	['web/pdf_viewer.css', 'pdfjs/web/pdf_viewer.css']
];
const FOLDERS: [string, string][] = [
	['web/images', 'pdfjs/web/images'],
	['standard_fonts', 'pdfjs/standard_fonts'],
	['cmaps', 'pdfjs/cmaps'],
	['wasm', 'pdfjs/wasm']
];

async function assetList(): Promise<Map<string, string>> {
	const out = new Map<string, string>();
	for (const [from, to] of FILES) out.set(to, path.join(pdfjsRoot, from));
	for (const [from, to] of FOLDERS) {
		for (const name of await readdir(path.join(pdfjsRoot, from))) {
			out.set(`${to}/${name}`, path.join(pdfjsRoot, from, name));
		}
	}
	return out;
}

async function bundleBridge(): Promise<string> {
	const result = await build({
		configFile: false,
		logLevel: 'warn',
		build: {
			write: false,
			minify: true,
			target: 'es2022',
			lib: { entry: bridgeEntry, formats: ['es'], fileName: 'viewer-bridge' }
		}
	});
	const outputs = Array.isArray(result) ? result : [result];
	for (const output of outputs) {
		if (!('output' in output)) continue;
		const chunk = output.output.find((item) => item.type === 'chunk' && item.isEntry);
		if (chunk && chunk.type === 'chunk') return chunk.code;
	}
	throw new Error('The viewer bridge produced no code');
}

export function pdfjsViewer(): Plugin {
	return {
		name: 'ostrel-pdfjs-viewer',
		configureServer(server) {
			server.middlewares.use(async (req, res, next) => {
				const url = (req.url ?? '').split('?')[0];
				if (!url.startsWith('/pdfjs/')) return next();
				const key = url.slice(1);
				try {
					if (key === BRIDGE_FILE) {
						res.setHeader('Content-Type', 'text/javascript');
						res.end(await bundleBridge());
						return;
					}
					const file = (await assetList()).get(key);
					if (!file) return next();
					const type = key.endsWith('.mjs') ? 'text/javascript' : key.endsWith('.css') ? 'text/css' : key.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream';
					res.setHeader('Content-Type', type);
					res.end(await readFile(file));
				} catch (error) {
					next(error);
				}
			});
		},
		async generateBundle() {
			// SvelteKit also builds for the server; only the client build's files are served.
			if (this.environment && this.environment.name !== 'client') return;
			for (const [fileName, file] of await assetList()) {
				this.emitFile({ type: 'asset', fileName, source: await readFile(file) });
			}
			this.emitFile({ type: 'asset', fileName: BRIDGE_FILE, source: await bundleBridge() });
		}
	};
}
