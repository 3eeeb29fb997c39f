import { describe, expect, it } from 'vitest';
import { clampScale, fromExpected, parseCommand, textItemsIn, tintMatrix } from './bridge-protocol';

describe('viewer commands', () => {
	it.each([
		[{ type: 'load-document', url: 'blob:x' }, { type: 'load-document', url: 'blob:x' }],
		[{ type: 'load-document' }, null],
		[{ type: 'set-zoom', scale: 'auto' }, { type: 'set-zoom', scale: 'auto' }],
		[{ type: 'set-zoom', scale: 1.5 }, { type: 'set-zoom', scale: 1.5 }],
		[{ type: 'set-zoom', scale: 'javascript:alert(1)' }, null],
		[{ type: 'set-zoom', scale: -1 }, null],
		[{ type: 'set-page', page: 2.7 }, { type: 'set-page', page: 2 }],
		[{ type: 'get-text-content' }, { type: 'get-text-content' }],
		[{ type: 'sync-viewport', scale: 1, scrollLeft: 0 }, null],
		[{ type: 'apply-tint-filter', color: '#12345' }, null],
		[{ type: 'update-tint-filter', color: '#0000FF' }, { type: 'update-tint-filter', color: '#0000FF' }],
		[{ type: 'eval', code: '1' }, null],
		['load-document', null]
	])('%j is read as %j', (data, expected) => {
		expect(parseCommand(data)).toEqual(expected);
	});

	it('comes only from the expected window on our own origin', () => {
		const parent = {};
		const stranger = {};
		expect(fromExpected({ source: parent, origin: 'http://app' }, parent, 'http://app')).toBe(true);
		expect(fromExpected({ source: stranger, origin: 'http://app' }, parent, 'http://app')).toBe(false);
		expect(fromExpected({ source: parent, origin: 'http://evil' }, parent, 'http://app')).toBe(false);
		expect(fromExpected({ source: null, origin: 'http://app' }, null, 'http://app')).toBe(false);
	});
});

describe('tinting', () => {
	it('builds the matrix with diagonal 1 − colour and the colour as offsets', () => {
		expect(tintMatrix('#FF0000')).toBe('0 0 0 0 1 0 1 0 0 0 0 0 1 0 0 0 0 0 1 0');
		expect(tintMatrix('#0000ff')).toBe('1 0 0 0 0 0 1 0 0 0 0 0 0 0 1 0 0 0 1 0');
		expect(tintMatrix('#808080')).toBe('0.498 0 0 0 0.502 0 0.498 0 0 0.502 0 0 0.498 0 0.502 0 0 0 1 0');
	});
	it.each(['#12345', 'red', '#GGGGGG', '#1234567', ''])('ignores %j', (color) => {
		expect(tintMatrix(color)).toBeNull();
	});
});

describe('zoom', () => {
	it('snaps a zoom below the first automatic zoom back to it', () => {
		expect(clampScale(0.5, 0.8)).toBe(0.8);
		expect(clampScale(1.2, 0.8)).toBe(1.2);
		expect(clampScale(0.1, null)).toBe(0.1);
	});
});

describe('text items', () => {
	// A page 600 × 800 points shown at half size: PDF y runs upwards from the bottom.
	const scale = 0.5;
	const viewport = [scale, 0, 0, -scale, 0, 800 * scale];

	it('places items in page element pixels with the top of the text as y', () => {
		const [item] = textItemsIn([{ str: 'A-101', transform: [10, 0, 0, 10, 100, 700], width: 30 }], viewport, scale);
		expect(item.text).toBe('A-101');
		expect(item.x).toBeCloseTo(50);
		expect(item.y).toBeCloseTo(50 - 5);
		expect(item.width).toBeCloseTo(15);
		expect(item.height).toBeCloseTo(6);
		expect(item.fontSize).toBeCloseTo(10);
	});

	it('takes the larger axis for rotated text and estimates a missing width', () => {
		const [item] = textItemsIn([{ str: 'S-200', transform: [0, 12, -12, 0, 50, 50] }], viewport, scale);
		expect(item.fontSize).toBeCloseTo(12);
		expect(item.width).toBeCloseTo(5 * 12 * 0.55 * scale);
	});

	it('skips blank and zero-sized items', () => {
		const items = [
			{ str: '   ', transform: [10, 0, 0, 10, 0, 0], width: 5 },
			{ str: 'x', transform: [0, 0, 0, 0, 0, 0], width: 0 },
			{ str: 'kept', transform: [10, 0, 0, 10, 0, 0], width: 20 }
		];
		expect(textItemsIn(items, viewport, scale).map((i) => i.text)).toEqual(['kept']);
	});
});
