// The messages between the client and the PDF viewer page in its frame. Both sides post only
// to their own origin (the app and the viewer page are served together) and accept only
// messages from the window they expect on that origin: the page from its parent, the client
// from the frame it created.

export interface TextItem {
	text: string;
	x: number;
	y: number;
	width: number;
	height: number;
	fontSize: number;
}

export type ViewerEvent =
	| { type: 'pdfjs:ready' }
	| { type: 'pdfjs:error'; message: string }
	| { type: 'pdfjs:document-loaded'; numPages: number }
	| { type: 'pdfjs:page-change'; page: number }
	| { type: 'pdfjs:page-rendered'; pageNumber: number; cssTransform: boolean; timestamp: number }
	| {
			type: 'pdfjs:viewport-change';
			scale: number;
			scrollLeft: number;
			scrollTop: number;
			pageWidth: number;
			pageHeight: number;
			currentPage: number;
	  }
	| { type: 'pdfjs:text-content'; pageNumber: number; textItems: TextItem[] }
	| { type: 'pdfjs:clicked' };

export type ViewerCommand =
	| { type: 'load-document'; url: string }
	| { type: 'set-page'; page: number }
	| { type: 'set-zoom'; scale: number | string }
	| { type: 'zoom-in' }
	| { type: 'zoom-out' }
	| { type: 'get-text-content'; pageNumber?: number }
	| { type: 'set-overlay-mode'; enabled: boolean }
	| { type: 'sync-viewport'; scale: number; scrollLeft: number; scrollTop: number }
	| { type: 'hide-toolbar' }
	| { type: 'apply-tint-filter'; color: string }
	| { type: 'update-tint-filter'; color: string }
	| { type: 'print' };

export const DEFAULT_ERROR = 'Failed to initialize PDF viewer';

/** Named zooms the viewer understands besides numbers. */
export const NAMED_ZOOMS = ['auto', 'page-fit', 'page-width', 'page-actual'] as const;

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** A command as the viewer page may act on it, or null for anything malformed. */
export function parseCommand(data: unknown): ViewerCommand | null {
	if (!data || typeof data !== 'object') return null;
	const m = data as Record<string, unknown>;
	switch (m.type) {
		case 'load-document':
			return typeof m.url === 'string' && m.url ? { type: m.type, url: m.url } : null;
		case 'set-page':
			return finite(m.page) ? { type: m.type, page: Math.trunc(m.page) } : null;
		case 'set-zoom':
			if (finite(m.scale) && m.scale > 0) return { type: m.type, scale: m.scale };
			return typeof m.scale === 'string' && (NAMED_ZOOMS as readonly string[]).includes(m.scale) ? { type: m.type, scale: m.scale } : null;
		case 'zoom-in':
		case 'zoom-out':
		case 'hide-toolbar':
		case 'print':
			return { type: m.type };
		case 'get-text-content':
			return finite(m.pageNumber) ? { type: m.type, pageNumber: Math.trunc(m.pageNumber) } : { type: m.type };
		case 'set-overlay-mode':
			return { type: m.type, enabled: m.enabled === true };
		case 'sync-viewport':
			return finite(m.scale) && finite(m.scrollLeft) && finite(m.scrollTop)
				? { type: m.type, scale: m.scale, scrollLeft: m.scrollLeft, scrollTop: m.scrollTop }
				: null;
		case 'apply-tint-filter':
		case 'update-tint-filter':
			return typeof m.color === 'string' && tintMatrix(m.color) ? { type: m.type, color: m.color } : null;
		default:
			return null;
	}
}

interface MessageLike {
	source: unknown;
	origin: string;
}

/** Whether a message came from `expected` (a window) on our own origin. */
export function fromExpected(event: MessageLike, expected: unknown, ownOrigin: string): boolean {
	return expected != null && event.source === expected && event.origin === ownOrigin;
}

/**
 * The colour matrix that tints a page with `color` ("#RRGGBB"): diagonal (1 − r, 1 − g,
 * 1 − b, 1) and offsets (r, g, b, 0), components 0–1; null for anything else.
 */
export function tintMatrix(color: string): string | null {
	const m = /^#([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})$/.exec(color);
	if (!m) return null;
	const [r, g, b] = [m[1], m[2], m[3]].map((h) => Number.parseInt(h, 16) / 255);
	const n = (v: number) => String(Number(v.toFixed(4)));
	return [
		[n(1 - r), '0', '0', '0', n(r)],
		[`0`, n(1 - g), '0', '0', n(g)],
		['0', '0', n(1 - b), '0', n(b)],
		['0', '0', '0', '1', '0']
	]
		.map((row) => row.join(' '))
		.join(' ');
}

/** A zoom below the first automatic zoom snaps back to it. */
export function clampScale(scale: number, minimum: number | null): number {
	return minimum !== null && scale < minimum ? minimum : scale;
}

interface RawTextItem {
	str?: string;
	transform?: number[];
	width?: number;
}

/**
 * Text items in the page element's pixels. `viewport` is the displayed viewport's transform
 * (scale = the smaller of element width ÷ page width and element height ÷ page height at
 * scale 1); the item's position is its transform mapped through it, with y moved from the
 * baseline to the top of the text.
 */
export function textItemsIn(items: readonly unknown[], viewport: readonly number[], scale: number): TextItem[] {
	const out: TextItem[] = [];
	for (const raw of items) {
		const item = raw as RawTextItem;
		const text = item.str ?? '';
		const t = item.transform;
		if (!text.trim() || !t || t.length < 6) continue;
		const fontSize = Math.max(Math.hypot(t[0], t[1]), Math.hypot(t[2], t[3]));
		const width = (item.width && item.width > 0 ? item.width : text.length * fontSize * 0.55) * scale;
		const height = fontSize * 1.2 * scale;
		if (!(width > 0) || !(height > 0)) continue;
		const [a, b, c, d, e, f] = viewport;
		const x = a * t[4] + c * t[5] + e;
		const baseline = b * t[4] + d * t[5] + f;
		out.push({ text, x, y: baseline - fontSize * scale, width, height, fontSize });
	}
	return out;
}

/** A message from the viewer page as the client may act on it, or null for anything malformed. */
export function parseEvent(data: unknown): ViewerEvent | null {
	if (!data || typeof data !== 'object') return null;
	const m = data as Record<string, unknown>;
	switch (m.type) {
		case 'pdfjs:ready':
		case 'pdfjs:clicked':
			return { type: m.type };
		case 'pdfjs:error':
			return { type: m.type, message: typeof m.message === 'string' && m.message ? m.message : DEFAULT_ERROR };
		case 'pdfjs:document-loaded':
			return finite(m.numPages) ? { type: m.type, numPages: m.numPages } : null;
		case 'pdfjs:page-change':
			return finite(m.page) ? { type: m.type, page: m.page } : null;
		case 'pdfjs:page-rendered':
			return finite(m.pageNumber) ? { type: m.type, pageNumber: m.pageNumber, cssTransform: m.cssTransform === true, timestamp: finite(m.timestamp) ? m.timestamp : 0 } : null;
		case 'pdfjs:viewport-change':
			return finite(m.scale)
				? {
						type: m.type,
						scale: m.scale,
						scrollLeft: Number(m.scrollLeft) || 0,
						scrollTop: Number(m.scrollTop) || 0,
						pageWidth: Number(m.pageWidth) || 0,
						pageHeight: Number(m.pageHeight) || 0,
						currentPage: Number(m.currentPage) || 1
					}
				: null;
		case 'pdfjs:text-content':
			return finite(m.pageNumber) && Array.isArray(m.textItems) ? { type: m.type, pageNumber: m.pageNumber, textItems: m.textItems as TextItem[] } : null;
		default:
			return null;
	}
}
