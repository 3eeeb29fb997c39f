// The script of the PDF viewer page (/pdfjs/web/viewer.html): pdf.js's own viewer components
// behind the message protocol of bridge-protocol.ts. The page loads pdf.mjs and pdf_viewer.mjs
// first; both leave their exports on globalThis.
import type * as PdfjsLib from 'pdfjs-dist';
import type * as PdfjsViewer from 'pdfjs-dist/web/pdf_viewer.mjs';
import {
	DEFAULT_ERROR,
	clampScale,
	fromExpected,
	parseCommand,
	textItemsIn,
	tintMatrix,
	type ViewerCommand,
	type ViewerEvent
} from '../bridge-protocol';

declare global {
	var pdfjsLib: typeof PdfjsLib;
	var pdfjsViewer: typeof PdfjsViewer;
}

// Files of the renderer, beside this page in the app's own files.
const ASSETS = {
	worker: new URL('../build/pdf.worker.min.mjs', location.href).href,
	standardFonts: new URL('../standard_fonts/', location.href).href,
	cMaps: new URL('../cmaps/', location.href).href,
	wasm: new URL('../wasm/', location.href).href
};

// WebKitGTK's streams cannot be iterated with `for await`, which pdf.js's text extraction uses.
function ensureStreamIteration(): void {
	const proto = ReadableStream.prototype as unknown as Record<symbol, unknown>;
	if (typeof proto[Symbol.asyncIterator] === 'function') return;
	proto[Symbol.asyncIterator] = async function* (this: ReadableStream<unknown>) {
		const reader = this.getReader();
		try {
			for (;;) {
				const { done, value } = await reader.read();
				if (done) return;
				yield value;
			}
		} finally {
			reader.releaseLock();
		}
	};
}

function post(message: ViewerEvent): void {
	// "/" addresses the parent only when it shares this page's origin.
	if (window.parent !== window) window.parent.postMessage(message, '/');
}

function start(): void {
	ensureStreamIteration();
	const lib = globalThis.pdfjsLib;
	const components = globalThis.pdfjsViewer;
	lib.GlobalWorkerOptions.workerSrc = ASSETS.worker;

	const container = document.getElementById('viewerContainer') as HTMLDivElement;
	const eventBus = new components.EventBus();
	const linkService = new components.PDFLinkService({ eventBus });
	const viewer = new components.PDFViewer({
		container,
		viewer: document.getElementById('viewer') as HTMLDivElement,
		eventBus,
		linkService,
		// The client draws its own layer over each page; text comes through get-text-content.
		textLayerMode: 0,
		annotationMode: lib.AnnotationMode.ENABLE,
		removePageBorders: false
	});
	linkService.setViewer(viewer);

	let loading: PdfjsLib.PDFDocumentLoadingTask | null = null;
	let pdf: PdfjsLib.PDFDocumentProxy | null = null;
	let overlay = false;
	let syncing = false;
	let minimumScale: number | null = null;
	let awaitingFirstAuto = true;
	let framePending = false;

	function sendViewport(): void {
		if (overlay || syncing || !pdf || framePending) return;
		framePending = true;
		requestAnimationFrame(() => {
			framePending = false;
			if (overlay || syncing || !pdf) return;
			const page = viewer.getPageView(viewer.currentPageNumber - 1) as { div?: HTMLElement } | undefined;
			post({
				type: 'pdfjs:viewport-change',
				scale: viewer.currentScale,
				scrollLeft: container.scrollLeft,
				scrollTop: container.scrollTop,
				pageWidth: page?.div?.clientWidth ?? 0,
				pageHeight: page?.div?.clientHeight ?? 0,
				currentPage: viewer.currentPageNumber
			});
		});
	}

	// The stock viewer's default zoom, set before the first page is drawn: waiting for the
	// client's "auto" would draw the first page twice.
	eventBus.on('pagesinit', () => {
		viewer.currentScaleValue = 'auto';
	});
	eventBus.on('pagechanging', (e: { pageNumber: number }) => post({ type: 'pdfjs:page-change', page: e.pageNumber }));
	eventBus.on('pagerendered', (e: { pageNumber: number; cssTransform: boolean; timestamp: number }) =>
		post({ type: 'pdfjs:page-rendered', pageNumber: e.pageNumber, cssTransform: e.cssTransform, timestamp: e.timestamp })
	);
	eventBus.on('scalechanging', (e: { scale: number }) => {
		const snapped = clampScale(e.scale, overlay ? null : minimumScale);
		if (snapped !== e.scale) {
			viewer.currentScale = snapped;
			return;
		}
		sendViewport();
	});
	container.addEventListener('scroll', sendViewport, { passive: true });
	document.addEventListener('pointerdown', () => post({ type: 'pdfjs:clicked' }), true);
	// The markup layer pans with the middle button; the browser's auto-scroll would fight it.
	document.addEventListener('mousedown', (e) => {
		if (e.button === 1) e.preventDefault();
	});

	function setZoom(scale: number | string): void {
		if (typeof scale === 'number') {
			viewer.currentScale = clampScale(scale, overlay ? null : minimumScale);
			return;
		}
		viewer.currentScaleValue = scale;
		if (scale === 'auto' && awaitingFirstAuto && !overlay) {
			awaitingFirstAuto = false;
			requestAnimationFrame(() => {
				minimumScale = viewer.currentScale;
			});
		}
	}

	function stepZoom(steps: number): void {
		const [top, left] = (viewer as unknown as { containerTopLeft: [number, number] }).containerTopLeft;
		const origin = [left + container.clientWidth / 2, top + container.clientHeight / 2];
		viewer.updateScale({ steps, origin } as Parameters<typeof viewer.updateScale>[0]);
	}

	async function load(url: string): Promise<void> {
		await loading?.destroy();
		pdf = null;
		minimumScale = null;
		awaitingFirstAuto = true;
		loading = lib.getDocument({
			url,
			isEvalSupported: false,
			standardFontDataUrl: ASSETS.standardFonts,
			useSystemFonts: false,
			cMapUrl: ASSETS.cMaps,
			cMapPacked: true,
			wasmUrl: ASSETS.wasm,
			enableXfa: false
		});
		try {
			const doc = await loading.promise;
			pdf = doc;
			viewer.setDocument(doc);
			linkService.setDocument(doc);
			post({ type: 'pdfjs:document-loaded', numPages: doc.numPages });
			await viewer.firstPagePromise;
			sendViewport();
		} catch (error) {
			post({ type: 'pdfjs:error', message: error instanceof Error && error.message ? error.message : DEFAULT_ERROR });
		}
	}

	async function textContent(pageNumber: number): Promise<void> {
		if (!pdf || pageNumber < 1 || pageNumber > pdf.numPages) return;
		const page = await pdf.getPage(pageNumber);
		const element = (viewer.getPageView(pageNumber - 1) as { div?: HTMLElement } | undefined)?.div;
		const base = page.getViewport({ scale: 1 });
		const width = element?.clientWidth ?? base.width;
		const height = element?.clientHeight ?? base.height;
		const scale = Math.min(width / base.width, height / base.height);
		const viewport = page.getViewport({ scale });
		const content = await page.getTextContent();
		post({ type: 'pdfjs:text-content', pageNumber, textItems: textItemsIn(content.items, viewport.transform, scale) });
	}

	function tint(color: string): void {
		const matrix = tintMatrix(color);
		if (!matrix) return;
		document.getElementById('tint-matrix')?.setAttribute('values', matrix);
		document.body.classList.add('tinted');
	}

	function run(command: ViewerCommand): void {
		switch (command.type) {
			case 'load-document':
				void load(command.url);
				break;
			case 'set-page':
				if (pdf) viewer.currentPageNumber = Math.min(Math.max(1, command.page), pdf.numPages);
				break;
			case 'set-zoom':
				if (pdf) setZoom(command.scale);
				break;
			case 'zoom-in':
				if (pdf) stepZoom(1);
				break;
			case 'zoom-out':
				if (pdf) stepZoom(-1);
				break;
			case 'get-text-content':
				void textContent(command.pageNumber ?? viewer.currentPageNumber);
				break;
			case 'set-overlay-mode':
				overlay = command.enabled;
				document.body.classList.toggle('overlay', overlay);
				break;
			case 'sync-viewport':
				syncing = true;
				viewer.currentScale = command.scale;
				container.scrollLeft = command.scrollLeft;
				container.scrollTop = command.scrollTop;
				requestAnimationFrame(() => (syncing = false));
				break;
			case 'hide-toolbar':
				document.body.classList.add('toolbar-hidden');
				break;
			case 'apply-tint-filter':
			case 'update-tint-filter':
				tint(command.color);
				break;
			case 'print':
				if (pdf) window.print();
				break;
		}
	}

	window.addEventListener('message', (event) => {
		// Only the window that embeds this page, on the app's own origin, may drive it.
		if (!fromExpected(event, window.parent === window ? null : window.parent, location.origin)) return;
		const command = parseCommand(event.data);
		if (command) run(command);
	});
	// Closing a tab removes this frame: end the document and its worker with it rather than
	// leaving them to the collector.
	window.addEventListener('pagehide', () => {
		viewer.setDocument(null as unknown as PdfjsLib.PDFDocumentProxy);
		linkService.setDocument(null);
		pdf = null;
		void loading?.destroy();
		loading = null;
	});
	post({ type: 'pdfjs:ready' });
}

try {
	start();
} catch (error) {
	post({ type: 'pdfjs:error', message: error instanceof Error && error.message ? error.message : DEFAULT_ERROR });
}
