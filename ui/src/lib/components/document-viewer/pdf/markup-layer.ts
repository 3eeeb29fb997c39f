// Draws one page's markup into the SVG element laid over that page in the viewer frame. Shapes
// are kept per annotation and redrawn only when their annotation object changes, so moving
// one shape among a thousand touches one element; the selection, handles, previews and link
// boxes above them are redrawn each time.
import { HANDLES, displayedBorder, fallbackColour, handlePoint, normalise, type Annotation, type AnnotationType, type Box, type Handle } from './markup-model';
import { TEXT_DEFAULTS, TEXT_PADDING, displayedFontSize, lineAnchor, wrapText } from './text-layout';

const SVG = 'http://www.w3.org/2000/svg';
export const HANDLE_SIZE = 8;
const LINK_TAB = 14;

export interface LinkBox {
	/** In page pixels at the time the text was read; scaled by `scale`. */
	box: Box;
	documentId: string;
}

export interface PageView {
	width: number;
	height: number;
	annotations: readonly Annotation[];
	selected: ReadonlySet<string>;
	preview: { type: AnnotationType; box: Box; color: string; borderWidth: number } | null;
	selectionBox: Box | null;
	links: readonly LinkBox[];
	/** Page width the link boxes were measured at. */
	linksWidth: number;
	linkedAnnotations: ReadonlyMap<string, string>;
}

interface Drawn {
	annotation: Annotation;
	width: number;
	element: SVGGElement;
}

const drawnShapes = new WeakMap<SVGSVGElement, Map<string, Drawn>>();

let measureContext: CanvasRenderingContext2D | null | undefined;
function measurer(font: string): (s: string) => number {
	if (measureContext === undefined) measureContext = document.createElement('canvas').getContext('2d');
	const context = measureContext;
	if (!context) return (s) => s.length * 7;
	return (s) => {
		context.font = font;
		return context.measureText(s).width;
	};
}

function el<K extends keyof SVGElementTagNameMap>(doc: Document, tag: K, attrs: Record<string, string | number>): SVGElementTagNameMap[K] {
	const node = doc.createElementNS(SVG, tag) as SVGElementTagNameMap[K];
	for (const [key, value] of Object.entries(attrs)) node.setAttribute(key, String(value));
	return node;
}

function arrowHead(doc: Document, fromX: number, fromY: number, toX: number, toY: number, size: number, color: string): SVGPolygonElement {
	const angle = Math.atan2(toY - fromY, toX - fromX);
	const spread = Math.PI / 7;
	const p1 = [toX - size * Math.cos(angle - spread), toY - size * Math.sin(angle - spread)];
	const p2 = [toX - size * Math.cos(angle + spread), toY - size * Math.sin(angle + spread)];
	return el(doc, 'polygon', { points: `${toX},${toY} ${p1[0]},${p1[1]} ${p2[0]},${p2[1]}`, fill: color });
}

/** The SVG of one annotation, `W` × `H` being the page's displayed size. */
export function shapeElement(doc: Document, a: Annotation, W: number, H: number): SVGGElement {
	const g = el(doc, 'g', { 'data-annotation-id': a.id, 'data-type': a.annotationType, opacity: (a.opacity ?? 100) / 100 });
	const d = a.annotationData;
	const box = normalise(d);
	const x = box.x * W;
	const y = box.y * H;
	const w = box.width * W;
	const h = box.height * H;
	const stroke = d.borderColor ?? a.color ?? fallbackColour(a.annotationType);
	const strokeWidth = displayedBorder(d.borderWidth, W);
	const fill = d.fillColor ?? 'none';
	const fillOpacity = d.fillOpacity ?? 0;
	switch (a.annotationType) {
		case 'circle':
			g.append(el(doc, 'ellipse', { cx: x + w / 2, cy: y + h / 2, rx: w / 2, ry: h / 2, stroke, 'stroke-width': strokeWidth, fill, 'fill-opacity': fillOpacity }));
			break;
		case 'arrow':
		case 'line': {
			const x1 = d.x * W;
			const y1 = d.y * H;
			const x2 = (d.x + d.width) * W;
			const y2 = (d.y + d.height) * H;
			g.append(el(doc, 'line', { x1, y1, x2, y2, stroke, 'stroke-width': strokeWidth, 'stroke-linecap': 'round' }));
			const head = Math.max(8, strokeWidth * 4);
			if (a.annotationType === 'arrow' && d.endArrow !== false) g.append(arrowHead(doc, x1, y1, x2, y2, head, stroke));
			if (a.annotationType === 'arrow' && d.startArrow) g.append(arrowHead(doc, x2, y2, x1, y1, head, stroke));
			// A wide transparent line so a thin arrow can be picked.
			g.append(el(doc, 'line', { x1, y1, x2, y2, stroke: 'transparent', 'stroke-width': Math.max(10, strokeWidth) }));
			break;
		}
		case 'text':
		case 'note': {
			const showFill = d.showFill !== false;
			const showBorder = d.showBorder !== false;
			const noteFill = a.annotationType === 'note' ? '#FFFFC0' : TEXT_DEFAULTS.fill;
			g.append(
				el(doc, 'rect', {
					x,
					y,
					width: w,
					height: h,
					fill: showFill ? (d.fillColor ?? noteFill) : 'transparent',
					'fill-opacity': showFill ? (d.fillOpacity ?? 1) : 0,
					stroke: showBorder ? (d.borderColor ?? TEXT_DEFAULTS.border) : 'none',
					'stroke-width': showBorder ? displayedBorder(d.borderWidth ?? 1, W) : 0
				})
			);
			const size = displayedFontSize(d.fontSize, W);
			const weight = d.fontWeight ?? 'normal';
			const style = d.fontStyle ?? 'normal';
			const family = d.fontFamily ?? TEXT_DEFAULTS.fontFamily;
			const lines = wrapText(a.content ?? '', Math.max(1, w - 2 * TEXT_PADDING), measurer(`${style} ${weight} ${size}px ${family}`));
			const { x: tx, anchor } = lineAnchor(d.textAlign, x, w);
			const text = el(doc, 'text', {
				'font-size': size,
				'font-family': family,
				'font-weight': weight,
				'font-style': style,
				fill: a.color || TEXT_DEFAULTS.color,
				'text-anchor': anchor
			});
			lines.forEach((line, i) => {
				const span = el(doc, 'tspan', { x: tx, y: y + TEXT_PADDING + size * (i + 1) * 1.15 - size * 0.2 });
				span.textContent = line;
				text.append(span);
			});
			g.append(text);
			break;
		}
		default:
			g.append(el(doc, 'rect', { x, y, width: w, height: h, stroke, 'stroke-width': strokeWidth, fill, 'fill-opacity': fillOpacity }));
	}
	return g;
}

/** The SVG laid over a page element, made on first use. */
export function layerOf(page: HTMLElement): SVGSVGElement {
	let svg = page.querySelector(':scope > svg.markup-layer') as SVGSVGElement | null;
	if (!svg) {
		svg = el(page.ownerDocument, 'svg', { class: 'markup-layer', preserveAspectRatio: 'xMidYMid meet' });
		svg.append(el(page.ownerDocument, 'g', { class: 'shapes' }), el(page.ownerDocument, 'g', { class: 'overlay' }));
		page.append(svg);
	}
	return svg;
}

export function drawPage(svg: SVGSVGElement, view: PageView): void {
	const doc = svg.ownerDocument;
	const { width: W, height: H } = view;
	svg.setAttribute('viewBox', `0 0 ${W} ${H}`);
	const shapes = svg.querySelector(':scope > g.shapes') as SVGGElement;
	const overlay = svg.querySelector(':scope > g.overlay') as SVGGElement;
	let drawn = drawnShapes.get(svg);
	if (!drawn) {
		drawn = new Map();
		drawnShapes.set(svg, drawn);
	}
	const keep = new Set<string>();
	let previous: Element | null = null;
	for (const a of view.annotations) {
		keep.add(a.id);
		let entry = drawn.get(a.id);
		if (!entry || entry.annotation !== a || entry.width !== W) {
			const element = shapeElement(doc, a, W, H);
			if (entry) entry.element.replaceWith(element);
			entry = { annotation: a, width: W, element };
			drawn.set(a.id, entry);
		}
		// Keep drawing order: the last drawn lies on top.
		const expected: ChildNode | null = previous ? previous.nextSibling : shapes.firstChild;
		if (expected !== entry.element) shapes.insertBefore(entry.element, expected);
		previous = entry.element;
	}
	for (const [id, entry] of drawn) {
		if (!keep.has(id)) {
			entry.element.remove();
			drawn.delete(id);
		}
	}

	const parts: SVGElement[] = [];
	const scale = view.linksWidth > 0 ? W / view.linksWidth : 1;
	for (const link of view.links) {
		const b = link.box;
		parts.push(el(doc, 'rect', { class: 'xref-link', 'data-document-id': link.documentId, x: (b.x - 4) * scale, y: (b.y - 4) * scale, width: (b.width + 8) * scale, height: (b.height + 8) * scale, rx: 2 }));
	}
	for (const a of view.annotations) {
		const target = view.linkedAnnotations.get(a.id);
		if (!target) continue;
		// A tab at the box's top right corner, so the annotation itself can still be selected.
		const b = normalise(a.annotationData);
		parts.push(el(doc, 'rect', { class: 'xref-link', 'data-document-id': target, x: (b.x + b.width) * W - LINK_TAB / 2, y: b.y * H - LINK_TAB / 2, width: LINK_TAB, height: LINK_TAB, rx: 3 }));
	}
	const selected = view.annotations.filter((a) => view.selected.has(a.id));
	for (const a of selected) {
		const b = normalise(a.annotationData);
		parts.push(el(doc, 'rect', { class: 'selection-outline', x: b.x * W - 2, y: b.y * H - 2, width: b.width * W + 4, height: b.height * H + 4, fill: 'none', stroke: '#2563eb', 'stroke-width': 1.5, 'stroke-dasharray': '4 3', 'pointer-events': 'none' }));
	}
	if (selected.length === 1) {
		for (const handle of HANDLES) {
			const p = handlePoint(selected[0].annotationData, handle);
			parts.push(
				el(doc, 'rect', {
					class: 'resize-handle',
					'data-handle': handle,
					x: p.x * W - HANDLE_SIZE / 2,
					y: p.y * H - HANDLE_SIZE / 2,
					width: HANDLE_SIZE,
					height: HANDLE_SIZE,
					fill: '#ffffff',
					stroke: '#2563eb',
					'stroke-width': 1.5,
					style: `cursor: ${handleCursor(handle)}`
				})
			);
		}
	}
	if (view.preview) {
		const p = view.preview;
		const g = shapeElement(doc, { id: 'preview', documentId: '', annotationType: p.type, pageNumber: 0, annotationData: { ...p.box, borderColor: p.color, borderWidth: p.borderWidth, fillOpacity: 0, endArrow: true }, content: '', color: p.color, opacity: 50 }, W, H);
		g.setAttribute('class', 'drawing-preview');
		g.setAttribute('stroke-dasharray', '6 4');
		for (const child of g.querySelectorAll('rect, ellipse, line')) child.setAttribute('stroke-dasharray', '6 4');
		parts.push(g);
	}
	if (view.selectionBox) {
		const b = normalise(view.selectionBox);
		parts.push(el(doc, 'rect', { class: 'selection-box', x: b.x * W, y: b.y * H, width: b.width * W, height: b.height * H, fill: 'rgba(37, 99, 235, 0.08)', stroke: '#2563eb', 'stroke-dasharray': '4 3', 'pointer-events': 'none' }));
	}
	overlay.replaceChildren(...parts);
}

function handleCursor(handle: Handle): string {
	return handle === 'n' || handle === 's' ? 'ns-resize' : handle === 'e' || handle === 'w' ? 'ew-resize' : handle === 'ne' || handle === 'sw' ? 'nesw-resize' : 'nwse-resize';
}
