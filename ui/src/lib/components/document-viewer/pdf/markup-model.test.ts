import { describe, expect, it } from 'vitest';
import {
	defaultToolStyles,
	hitTest,
	pastedData,
	readAnnotations,
	resize,
	selectedBy,
	shapeFromDrag,
	textBoxForDrag,
	type Annotation,
	type Handle
} from './markup-model';

function shape(id: string, x: number, y: number, width: number, height: number, pageNumber = 1): Annotation {
	return {
		id,
		documentId: 'd',
		annotationType: 'rectangle',
		pageNumber,
		annotationData: { x, y, width, height },
		content: '',
		color: '#4ECDC4',
		opacity: 100
	};
}

describe('drawing a shape', () => {
	const styles = defaultToolStyles();
	it.each([
		[0.005, 0.005, false],
		[0.02, 0.005, true],
		[0.005, -0.02, true],
		[-0.009, -0.009, false]
	])('a drag of %s × %s creates a shape: %s', (w, h, created) => {
		const made = shapeFromDrag('rectangle', styles.rectangle, 'd', 3, { x: 0.5, y: 0.5, width: w, height: h });
		expect(made !== null).toBe(created);
	});

	it("takes the tool's style and keeps the drawn direction", () => {
		const made = shapeFromDrag('arrow', styles.arrow, 'd', 2, { x: 0.5, y: 0.4, width: -0.2, height: 0.1 });
		expect(made).toMatchObject({
			annotationType: 'arrow',
			pageNumber: 2,
			color: '#96CEB4',
			opacity: 100,
			annotationData: {
				x: 0.5,
				y: 0.4,
				width: -0.2,
				height: 0.1,
				borderColor: '#96CEB4',
				borderWidth: 2,
				fillColor: '#96CEB4',
				fillOpacity: 0,
				startArrow: false,
				endArrow: true
			}
		});
		const circle = shapeFromDrag('circle', { ...styles.circle, fillOpacity: 40 }, 'd', 1, { x: 0, y: 0, width: 0.1, height: 0.1 });
		expect(circle?.annotationData.fillOpacity).toBeCloseTo(0.4);
		expect(circle?.annotationData.startArrow).toBeUndefined();
	});

	it('opens the text box at a default size for a click, else over the drawn box', () => {
		expect(textBoxForDrag({ x: 0.3, y: 0.3, width: 0.001, height: 0 })).toEqual({ x: 0.3, y: 0.3, width: 0.2, height: 0.05 });
		expect(textBoxForDrag({ x: 0.5, y: 0.5, width: -0.2, height: -0.1 })).toEqual({ x: 0.3, y: 0.4, width: 0.2, height: 0.1 });
	});
});

describe('hit-testing', () => {
	const below = shape('below', 0.1, 0.1, 0.4, 0.4);
	const above = shape('above', 0.3, 0.3, 0.4, 0.4);
	const otherPage = shape('other', 0, 0, 1, 1, 2);
	const drawnBackwards = shape('backwards', 0.9, 0.9, -0.1, -0.1);
	const list = [below, above, otherPage, drawnBackwards];

	it.each([
		[{ x: 0.35, y: 0.35 }, 'above'],
		[{ x: 0.15, y: 0.15 }, 'below'],
		[{ x: 0.65, y: 0.65 }, 'above'],
		[{ x: 0.85, y: 0.85 }, 'backwards'],
		[{ x: 0.95, y: 0.05 }, null]
	])('at %o finds %s (the last drawn on top, current page only)', (point, expected) => {
		expect(hitTest(list, 1, point)?.id ?? null).toBe(expected);
	});

	it('selects every shape of the page whose box meets the selection box', () => {
		expect(selectedBy(list, 1, { x: 0.45, y: 0.45, width: 0.1, height: 0.1 }).sort()).toEqual(['above', 'below']);
		expect(selectedBy(list, 1, { x: 0.95, y: 0.95, width: -0.1, height: -0.05 })).toEqual(['backwards']);
		expect(selectedBy(list, 2, { x: 0.01, y: 0.01, width: 0.01, height: 0.01 })).toEqual(['other']);
	});
});

describe('resizing', () => {
	const box = { x: 0.2, y: 0.2, width: 0.4, height: 0.2 };
	it.each<[Handle, { x: number; y: number; width: number; height: number }]>([
		['se', { x: 0.2, y: 0.2, width: 0.5, height: 0.3 }],
		['nw', { x: 0.3, y: 0.3, width: 0.3, height: 0.1 }],
		['n', { x: 0.2, y: 0.3, width: 0.4, height: 0.1 }],
		['e', { x: 0.2, y: 0.2, width: 0.5, height: 0.2 }],
		['sw', { x: 0.3, y: 0.2, width: 0.3, height: 0.3 }]
	])('the %s handle moved by 0.1, 0.1 gives %o', (handle, expected) => {
		const out = resize(box, handle, 0.1, 0.1);
		for (const key of ['x', 'y', 'width', 'height'] as const) expect(out[key]).toBeCloseTo(expected[key]);
	});

	it('flips past the opposite edge instead of going negative', () => {
		const out = resize(box, 'e', -0.5, 0);
		expect(out.x).toBeCloseTo(0.1);
		expect(out.width).toBeCloseTo(0.1);
	});
});

describe('pasting and reading', () => {
	it('pastes at the given spot, or 0.02 right and down', () => {
		const data = { x: 0.1, y: 0.2, width: 0.3, height: 0.1, borderColor: '#000' };
		const copy = pastedData(data);
		expect(copy.x).toBeCloseTo(0.12);
		expect(copy.y).toBeCloseTo(0.22);
		expect(copy).toMatchObject({ width: 0.3, borderColor: '#000' });
		expect(pastedData(data, { x: 0.5, y: 0.6 })).toMatchObject({ x: 0.5, y: 0.6, height: 0.1 });
	});

	it('leaves out rows without usable geometry', () => {
		const rows = [
			shape('ok', 0, 0, 0.1, 0.1),
			{ id: 'no-data', pageNumber: 1 },
			{ ...shape('nan', 0, 0, 0.1, 0.1), annotationData: { x: 'a', y: 0, width: 1, height: 1 } },
			null
		];
		expect(readAnnotations(rows).map((a) => a.id)).toEqual(['ok']);
		expect(readAnnotations({ data: [] })).toEqual([]);
	});
});
