import { cleanup, render } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import { chevronDown, chevronRight, send } from './icon-markup';
import StaticIcon from './StaticIcon.svelte';

afterEach(cleanup);

const shapes = (svg: SVGSVGElement) => [...svg.children].map((child) => `${child.localName}:${child.getAttribute('d')}`);

describe('StaticIcon', () => {
	it('draws its own copy of the markup in the SVG namespace, and redraws when the markup changes', async () => {
		const first = render(StaticIcon, { markup: send, label: 'Not sent' });
		const second = render(StaticIcon, { markup: send });
		const [a, b] = [first.container.querySelector('svg')!, second.container.querySelector('svg')!];
		expect(shapes(a)).toHaveLength(2);
		expect(shapes(a)).toEqual(shapes(b));
		expect(a.firstElementChild).not.toBe(b.firstElementChild);
		expect(a.firstElementChild?.namespaceURI).toBe('http://www.w3.org/2000/svg');
		expect(a.getAttribute('aria-label')).toBe('Not sent');
		expect(b.getAttribute('aria-hidden')).toBe('true');

		await first.rerender({ markup: chevronRight });
		expect(shapes(a)).toEqual(['path:m9 18 6-6-6-6']);
		await first.rerender({ markup: chevronDown });
		expect(shapes(a)).toEqual(['path:m6 9 6 6 6-6']);
		expect(shapes(b)).toHaveLength(2);
	});
});
