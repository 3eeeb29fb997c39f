// First page painted for a large vector A1 drawing: the app's PDF viewer page (in its frame,
// driven through its messages, as the client drives it) against pdf.js's own viewer components
// on a bare page with the same options, in the same browser and run. Prints the ratio of the
// medians; the target is at most 1.15.
//   BENCH_REPS=7  BENCH_SEGMENTS=150000
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, pdfFile } from './session.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..', '..');
const uiBuild = join(root, 'ui', 'build');
const reps = Number(process.env.BENCH_REPS ?? 7);
const segments = Number(process.env.BENCH_SEGMENTS ?? 150000);

/** An A1 landscape sheet (2384 × 1684 pt) of `count` stroked line segments, uncompressed. */
function a1Drawing(count) {
	let seed = 12345;
	const next = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
	const lines = ['0.3 w'];
	for (let i = 0; i < count; i++) {
		const x = (next() * 2300 + 40).toFixed(1);
		const y = (next() * 1600 + 40).toFixed(1);
		lines.push(`${x} ${y} m ${(Number(x) + next() * 60 - 30).toFixed(1)} ${(Number(y) + next() * 60 - 30).toFixed(1)} l S`);
	}
	const stream = lines.join('\n');
	const objects = [
		'<< /Type /Catalog /Pages 2 0 R >>',
		'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
		'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 2384 1684] /Contents 4 0 R >>',
		`<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`
	];
	return pdfFile(objects);
}

// The bare page: pdf.js's viewer components with the options the app's viewer page uses.
const BARE = `<!doctype html><html><head><meta charset="utf-8">
<link rel="stylesheet" href="/pdfjs/web/pdf_viewer.css">
<style>html,body{margin:0;height:100%;overflow:hidden}#c{position:absolute;inset:0;overflow:auto}</style>
<script type="module" src="/pdfjs/build/pdf.min.mjs"></script>
<script type="module" src="/pdfjs/web/pdf_viewer.mjs"></script>
<script type="module">
const lib = globalThis.pdfjsLib, v = globalThis.pdfjsViewer;
lib.GlobalWorkerOptions.workerSrc = '/pdfjs/build/pdf.worker.min.mjs';
const eventBus = new v.EventBus();
const linkService = new v.PDFLinkService({ eventBus });
const viewer = new v.PDFViewer({ container: document.getElementById('c'), viewer: document.getElementById('v'), eventBus, linkService, textLayerMode: 0, annotationMode: lib.AnnotationMode.ENABLE });
linkService.setViewer(viewer);
eventBus.on('pagesinit', () => { viewer.currentScaleValue = 'auto'; });
eventBus.on('pagerendered', () => { if (!window.painted) window.painted = performance.now(); });
const doc = await lib.getDocument({ url: '/bench/drawing.pdf', isEvalSupported: false, standardFontDataUrl: '/pdfjs/standard_fonts/', useSystemFonts: false, cMapUrl: '/pdfjs/cmaps/', cMapPacked: true, wasmUrl: '/pdfjs/wasm/', enableXfa: false }).promise;
viewer.setDocument(doc); linkService.setDocument(doc);
</script></head><body><div id="c"><div id="v" class="pdfViewer"></div></div></body></html>`;

// The app's viewer page in a frame, driven as the client drives it.
const OURS = `<!doctype html><html><head><meta charset="utf-8">
<style>html,body{margin:0;height:100%}iframe{position:absolute;inset:0;width:100%;height:100%;border:0}</style></head>
<body><iframe id="f" src="/pdfjs/web/viewer.html"></iframe><script>
const frame = document.getElementById('f');
addEventListener('message', (e) => {
  if (e.source !== frame.contentWindow) return;
  if (e.data.type === 'pdfjs:ready') frame.contentWindow.postMessage({ type: 'load-document', url: location.origin + '/bench/drawing.pdf' }, '/');
  if (e.data.type === 'pdfjs:document-loaded') frame.contentWindow.postMessage({ type: 'set-zoom', scale: 'auto' }, '/');
  if (e.data.type === 'pdfjs:page-rendered' && !window.painted) window.painted = performance.now();
});
</script></body></html>`;

const TYPES = { '.html': 'text/html; charset=utf-8', '.mjs': 'text/javascript', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.pdf': 'application/pdf' };

function serve(drawing) {
	const server = createServer((request, response) => {
		const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
		if (path === '/bench/bare.html' || path === '/bench/ours.html') {
			response.writeHead(200, { 'content-type': TYPES['.html'] });
			return response.end(path.endsWith('bare.html') ? BARE : OURS);
		}
		if (path === '/bench/drawing.pdf') {
			response.writeHead(200, { 'content-type': 'application/pdf', 'content-length': drawing.length });
			return response.end(drawing);
		}
		const file = join(uiBuild, path);
		if (!file.startsWith(uiBuild) || !existsSync(file) || !statSync(file).isFile()) {
			response.writeHead(404);
			return response.end();
		}
		response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
		createReadStream(file).pipe(response);
	});
	return new Promise((done) => server.listen(0, '127.0.0.1', () => done({ server, url: `http://127.0.0.1:${server.address().port}` })));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
	if (!existsSync(join(uiBuild, 'pdfjs', 'web', 'viewer.html'))) throw new Error('build the UI first (make ui)');
	const drawing = a1Drawing(segments);
	const { server, url } = await serve(drawing);
	const browser = await launch();
	const times = { bare: [], ours: [] };
	try {
		for (let i = 0; i < reps + 1; i++) {
			// Alternate the order so neither side always runs on a warmer machine.
			for (const kind of i % 2 ? ['ours', 'bare'] : ['bare', 'ours']) {
				const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
				const page = await context.newPage();
				await page.goto(`${url}/bench/${kind}.html`);
				await page.waitForFunction(() => window.painted, null, { timeout: 120_000, polling: 50 });
				const painted = await page.evaluate(() => window.painted);
				if (i > 0) times[kind].push(painted); // the first round warms the disk cache
				await context.close();
			}
		}
	} finally {
		await browser.close();
		server.close();
	}
	const bare = median(times.bare);
	const ours = median(times.ours);
	console.log(`viewer first page (A1, ${segments} paths, ${(drawing.length / 1048576).toFixed(1)} MB): bare ${bare.toFixed(0)} ms, ours ${ours.toFixed(0)} ms`);
	console.log(`ratio ${(ours / bare).toFixed(3)} (target <= 1.15)`);
}

main().catch((error) => {
	console.error(error);
	process.exit(1);
});
