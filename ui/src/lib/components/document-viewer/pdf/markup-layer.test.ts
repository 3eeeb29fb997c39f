import { describe, expect, it } from 'vitest';
import { drawPage, layerOf, type PageView } from './markup-layer';
import type { Annotation } from './markup-model';

function shape(id: string, x: number, type: Annotation['annotationType'] = 'rectangle', extra: Partial<Annotation['annotationData']> = {}): Annotation {
	return { id, documentId: 'd', annotationType: type, pageNumber: 1, annotationData: { x, y: 0.1, width: 0.2, height: 0.1, borderWidth: 2, ...extra }, content: '', color: '#4ECDC4', opacity: 100 };
}

function view(annotations: Annotation[], more: Partial<PageView> = {}): PageView {
	return { width: 800, height: 600, annotations, selected: new Set(), preview: null, selectionBox: null, links: [], linksWidth: 800, linkedAnnotations: new Map(), ...more };
}

function setup() {
	const page = document.createElement('div');
	document.body.append(page);
	return layerOf(page);
}

const ids = (svg: SVGSVGElement) => [...svg.querySelectorAll('g.shapes > g')].map((g) => g.getAttribute('data-annotation-id'));

describe('the markup layer', () => {
	it('redraws only the shapes whose annotation changed, in drawing order', () => {
		const svg = setup();
		const a = shape('a', 0.1);
		const b = shape('b', 0.4);
		const c = shape('c', 0.7);
		drawPage(svg, view([a, b, c]));
		const [ga, gb, gc] = svg.querySelectorAll('g.shapes > g');
		expect(ids(svg)).toEqual(['a', 'b', 'c']);

		const movedB = { ...b, annotationData: { ...b.annotationData, x: 0.5 } };
		drawPage(svg, view([a, movedB, c]));
		const after = svg.querySelectorAll('g.shapes > g');
		expect(after[0]).toBe(ga);
		expect(after[1]).not.toBe(gb);
		expect(after[2]).toBe(gc);
		expect(after[1].querySelector('rect')?.getAttribute('x')).toBe('400');

		drawPage(svg, view([c, a]));
		expect(ids(svg)).toEqual(['c', 'a']);
	});

	it('scales border widths from the 800 pixel reference and redraws on a new page width', () => {
		const svg = setup();
		const a = shape('a', 0.1);
		drawPage(svg, view([a], { width: 400, height: 300 }));
		expect(svg.querySelector('g.shapes rect')?.getAttribute('stroke-width')).toBe('1');
		drawPage(svg, view([a], { width: 1600, height: 1200 }));
		expect(svg.querySelector('g.shapes rect')?.getAttribute('stroke-width')).toBe('4');
		expect(svg.getAttribute('viewBox')).toBe('0 0 1600 1200');
	});

	it('draws arrow heads as asked and handles only for a single selection', () => {
		const svg = setup();
		const both = shape('both', 0.1, 'arrow', { startArrow: true, endArrow: true });
		const none = shape('none', 0.5, 'arrow', { startArrow: false, endArrow: false });
		drawPage(svg, view([both, none], { selected: new Set(['both']) }));
		expect(svg.querySelectorAll('g[data-annotation-id="both"] polygon')).toHaveLength(2);
		expect(svg.querySelectorAll('g[data-annotation-id="none"] polygon')).toHaveLength(0);
		expect(svg.querySelectorAll('.resize-handle')).toHaveLength(8);
		drawPage(svg, view([both, none], { selected: new Set(['both', 'none']) }));
		expect(svg.querySelectorAll('.resize-handle')).toHaveLength(0);
		expect(svg.querySelectorAll('.selection-outline')).toHaveLength(2);
	});

	it('grows text link boxes by 4 pixels a side and scales them with the page', () => {
		const svg = setup();
		drawPage(svg, view([], { links: [{ box: { x: 100, y: 50, width: 40, height: 12 }, documentId: 'doc-2' }], linksWidth: 400 }));
		const link = svg.querySelector('.xref-link')!;
		expect(link.getAttribute('data-document-id')).toBe('doc-2');
		expect([link.getAttribute('x'), link.getAttribute('y'), link.getAttribute('width'), link.getAttribute('height')]).toEqual(['192', '92', '96', '40']);
	});
});
