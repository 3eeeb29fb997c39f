// Colours of the overlay comparison: the tint each layer's page is drawn in, and the choices.

const HEX_COLOUR = /^#[0-9a-fA-F]{6}$/;

export function isTintColour(value: unknown): value is string {
	return typeof value === 'string' && HEX_COLOUR.test(value);
}

/** Components 0–1 of a "#RRGGBB" colour, or null for anything else. */
export function colourComponents(value: unknown): [number, number, number] | null {
	if (!isTintColour(value)) return null;
	return [1, 3, 5].map((start) => parseInt(value.slice(start, start + 2), 16) / 255) as [number, number, number];
}

/**
 * The 4×5 colour matrix that tints a page: black ink keeps the layer colour, white paper stays
 * white. Diagonal (1 − r, 1 − g, 1 − b, 1), offsets (r, g, b, 0). Null for an invalid colour,
 * which leaves the page as it is.
 */
export function tintMatrix(value: unknown): number[] | null {
	const rgb = colourComponents(value);
	if (!rgb) return null;
	const [r, g, b] = rgb;
	// prettier-ignore
	return [
		1 - r, 0, 0, 0, r,
		0, 1 - g, 0, 0, g,
		0, 0, 1 - b, 0, b,
		0, 0, 0, 1, 0
	];
}

/** Applies a tint matrix to pixels in place (RGBA, 0–255). */
export function tintPixels(pixels: Uint8ClampedArray, matrix: readonly number[]): void {
	for (let i = 0; i < pixels.length; i += 4) {
		const r = pixels[i] / 255;
		const g = pixels[i + 1] / 255;
		const b = pixels[i + 2] / 255;
		const a = pixels[i + 3] / 255;
		for (let row = 0; row < 3; row++) {
			const m = row * 5;
			const value = matrix[m] * r + matrix[m + 1] * g + matrix[m + 2] * b + matrix[m + 3] * a + matrix[m + 4];
			pixels[i + row] = Math.round(Math.min(1, Math.max(0, value)) * 255);
		}
	}
}

export const BASE_LAYER_COLOUR = '#FF0000';
export const ADDED_LAYER_COLOURS = ['#0000FF', '#00FF00', '#FFFF00', '#FF00FF', '#00FFFF', '#FF8800', '#8800FF'] as const;

/** The colour of the next added layer, given how many were added before it. */
export function addedLayerColour(addedBefore: number): string {
	return ADDED_LAYER_COLOURS[addedBefore % ADDED_LAYER_COLOURS.length];
}

export const COLOUR_CHOICES: readonly { name: string; value: string }[] = [
	{ name: 'Red', value: '#FF0000' },
	{ name: 'Blue', value: '#0000FF' },
	{ name: 'Green', value: '#00FF00' },
	{ name: 'Yellow', value: '#FFFF00' },
	{ name: 'Magenta', value: '#FF00FF' },
	{ name: 'Cyan', value: '#00FFFF' },
	{ name: 'Orange', value: '#FF8800' },
	{ name: 'Purple', value: '#8800FF' }
];

export const OPACITY_CHOICES: readonly number[] = [0.25, 0.5, 0.75, 1];
