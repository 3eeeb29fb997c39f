// Text annotations: the dialog's defaults and the wrapping of their text into the box.

export const TEXT_DEFAULTS = {
	fontSize: 14,
	fontFamily: 'Arial, sans-serif',
	textAlign: 'left',
	fill: 'rgba(255, 255, 255, 0.9)',
	border: '#cccccc',
	color: '#000000'
} as const;

/** Inner padding of a text box, in displayed pixels. */
export const TEXT_PADDING = 4;

/**
 * Splits `text` into lines no wider than `maxWidth` as `measure` reports widths, breaking
 * between words; a word wider than the box is broken between characters. Line breaks typed by
 * the user are kept.
 */
export function wrapText(text: string, maxWidth: number, measure: (s: string) => number): string[] {
	const lines: string[] = [];
	for (const paragraph of text.split('\n')) {
		const words = paragraph.split(/\s+/).filter((w) => w.length > 0);
		if (words.length === 0) {
			lines.push('');
			continue;
		}
		let line = '';
		for (const word of words) {
			const candidate = line ? `${line} ${word}` : word;
			if (measure(candidate) <= maxWidth) {
				line = candidate;
				continue;
			}
			if (line) lines.push(line);
			line = '';
			if (measure(word) <= maxWidth) {
				line = word;
				continue;
			}
			// A single word wider than the box.
			let piece = '';
			for (const ch of word) {
				if (piece && measure(piece + ch) > maxWidth) {
					lines.push(piece);
					piece = '';
				}
				piece += ch;
			}
			line = piece;
		}
		lines.push(line);
	}
	return lines;
}

/** Font size in displayed pixels for a page shown `pageWidth` wide (sizes are at 800 pixels). */
export function displayedFontSize(fontSize: number | undefined, pageWidth: number): number {
	return ((fontSize ?? TEXT_DEFAULTS.fontSize) * pageWidth) / 800;
}

/** The x of each line's anchor inside a box, and the SVG text-anchor for the alignment. */
export function lineAnchor(align: string | undefined, left: number, width: number): { x: number; anchor: 'start' | 'middle' | 'end' } {
	if (align === 'center') return { x: left + width / 2, anchor: 'middle' };
	if (align === 'right') return { x: left + width - TEXT_PADDING, anchor: 'end' };
	return { x: left + TEXT_PADDING, anchor: 'start' };
}
