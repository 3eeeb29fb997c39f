import { describe, expect, it } from 'vitest';
import { createZoomControl } from './zoom';

describe('zoom control', () => {
	// A full page load leaves the web view at its factor; the control takes it over so the next
	// step continues from there instead of from 1.
	it.each([
		{ adopted: 1.5, step: 'zoomIn', applied: [1.6] },
		{ adopted: 1.5, step: 'zoomOut', applied: [1.4] },
		{ adopted: 2, step: 'zoomIn', applied: [] },
		{ adopted: 0.5, step: 'zoomOut', applied: [] },
		{ adopted: 0, step: 'zoomIn', applied: [1.1] },
		{ adopted: Number.NaN, step: 'zoomIn', applied: [1.1] }
	] as const)('after adopting $adopted, $step applies $applied', ({ adopted, step, applied }) => {
		const seen: number[] = [];
		const zoom = createZoomControl((f) => seen.push(f));
		zoom.adopt(adopted);
		expect(seen).toEqual([]);
		zoom[step]();
		expect(seen).toEqual(applied);
	});
});
