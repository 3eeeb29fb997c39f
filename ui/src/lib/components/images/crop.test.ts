import { describe, expect, it } from 'vitest';
import { cropArea, imageFileName } from './crop';

describe('image cropping', () => {
	it.each([
		['square frame on a wide image, centred', [400, 200, 1, 1, 200, 100], { sx: 100, sy: 0, sw: 200, sh: 200 }],
		['square frame pushed past the left edge stays inside', [400, 200, 1, 1, 0, 100], { sx: 0, sy: 0, sw: 200, sh: 200 }],
		['16:9 frame on a square image', [160, 160, 16 / 9, 1, 80, 80], { sx: 0, sy: 35, sw: 160, sh: 90 }],
		['zoomed twice, pushed past the bottom right', [400, 200, 1, 2, 1000, 1000], { sx: 300, sy: 100, sw: 100, sh: 100 }]
	])('%s', (_name, [width, height, aspect, zoom, x, y], expected) => {
		expect(cropArea(width, height, aspect, zoom, x, y)).toEqual(expected);
	});

	it.each([
		['image/png', 'logo.png'],
		['image/webp', 'logo.webp'],
		['image/jpeg', 'logo.jpg'],
		['image/gif', 'logo.jpg']
	])('a %s crop is named %s', (type, name) => {
		expect(imageFileName('logo', type)).toBe(name);
	});
});
