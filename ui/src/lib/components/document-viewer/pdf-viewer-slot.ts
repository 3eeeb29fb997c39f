import type { Component } from 'svelte';

/** What the PDF markup viewer takes. */
export interface PdfViewerProps {
	src: string;
	documentId?: string;
	markup: boolean;
	/** Shows the markup toolbar; the viewer screen lets the user hide it. */
	toolbar?: boolean;
	onError?: (message: string) => void;
	onOpenReference?: (documentId: string, newViewer: boolean) => void;
}

type PdfViewerModule = { default: Component<PdfViewerProps> };

// The markup viewer and its frame bridge are loaded only when a PDF is shown with markup. A
// build without it shows such PDFs the plain way.
const modules = import.meta.glob<PdfViewerModule>('./pdf/PdfViewer.svelte');

const load = modules['./pdf/PdfViewer.svelte'];

export const hasPdfViewer = load !== undefined;

export function loadPdfViewer(): Promise<PdfViewerModule> {
	return load ? load() : Promise.reject(new Error('no PDF markup viewer in this build'));
}
