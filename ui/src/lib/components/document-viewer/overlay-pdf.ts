// Drawing the single page of a PDF onto a canvas for the overlay comparison. The PDF library
// is loaded on first use only.
import { apiFetch } from '$lib/foundation/api';
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';

export class OverlayPageError extends Error {
	override name = 'OverlayPageError';
}

export const SINGLE_PAGE_ONLY = 'Overlay comparison needs a single-page PDF';

// Large sheets stay within what a canvas can hold on a small machine.
const LONGEST_SIDE = 4096;
const RENDER_SCALE = 2;

export interface RenderedPage {
	/** The page as drawn, before any tint. */
	pixels: ImageData;
	width: number;
	height: number;
}

/** Fetches the PDF at a backend path and draws its one page; refuses documents of other lengths. */
export async function renderSinglePage(path: string, signal?: AbortSignal): Promise<RenderedPage> {
	const response = await apiFetch(path, { signal });
	if (!response.ok) throw new OverlayPageError(`the file could not be read (${response.status})`);
	const data = new Uint8Array(await response.arrayBuffer());
	const pdfjs = await import('pdfjs-dist');
	pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;
	const task = pdfjs.getDocument({ data, isEvalSupported: false, useSystemFonts: false, disableFontFace: false });
	signal?.addEventListener('abort', () => void task.destroy(), { once: true });
	const pdf = await task.promise;
	try {
		if (pdf.numPages !== 1) throw new OverlayPageError(SINGLE_PAGE_ONLY);
		const page = await pdf.getPage(1);
		const natural = page.getViewport({ scale: 1 });
		const scale = Math.min(RENDER_SCALE, LONGEST_SIDE / Math.max(natural.width, natural.height));
		const viewport = page.getViewport({ scale });
		const canvas = document.createElement('canvas');
		canvas.width = Math.floor(viewport.width);
		canvas.height = Math.floor(viewport.height);
		const context = canvas.getContext('2d', { willReadFrequently: true });
		if (!context) throw new OverlayPageError('no drawing surface');
		context.fillStyle = '#ffffff';
		context.fillRect(0, 0, canvas.width, canvas.height);
		await page.render({ canvas, canvasContext: context, viewport }).promise;
		return { pixels: context.getImageData(0, 0, canvas.width, canvas.height), width: canvas.width, height: canvas.height };
	} finally {
		void pdf.destroy();
	}
}
