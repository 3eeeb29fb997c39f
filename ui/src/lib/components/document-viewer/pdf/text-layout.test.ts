import { describe, expect, it } from 'vitest';
import { lineAnchor, wrapText } from './text-layout';

// Every character is 10 pixels wide.
const measure = (s: string) => s.length * 10;

describe('wrapping text to the box', () => {
	it.each([
		['fits on one line', 200, ['fits on one line']],
		['see drawing A-101 for detail', 100, ['see', 'drawing', 'A-101 for', 'detail']],
		['first\n\nthird', 100, ['first', '', 'third']],
		['abcdefghijkl', 50, ['abcde', 'fghij', 'kl']],
		['  spaced   out  ', 200, ['spaced out']]
	])('%j in %i px', (text, width, lines) => {
		expect(wrapText(text, width, measure)).toEqual(lines);
	});

	it('never gives a line wider than the box when a break was possible', () => {
		const lines = wrapText('the quick brown fox jumps over the lazy dog', 95, measure);
		for (const line of lines) expect(measure(line)).toBeLessThanOrEqual(95);
		expect(lines.join(' ')).toBe('the quick brown fox jumps over the lazy dog');
	});

	it('anchors lines by alignment', () => {
		expect(lineAnchor('left', 100, 200)).toEqual({ x: 104, anchor: 'start' });
		expect(lineAnchor('center', 100, 200)).toEqual({ x: 200, anchor: 'middle' });
		expect(lineAnchor('right', 100, 200)).toEqual({ x: 296, anchor: 'end' });
	});
});
