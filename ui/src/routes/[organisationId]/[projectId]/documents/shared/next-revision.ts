// The revision proposed for a document's next revision. The user can always type another one.

const DIGITS = /^\d+$/;
const LETTERS = /^[A-Z]+$/;
const DIGITS_THEN_LETTERS = /^(\d+)([A-Z]+)$/;

/** "09" → "10": keeps the width of zero-padded numbers where it still fits. */
function incrementDigits(text: string): string {
	const next = (BigInt(text) + 1n).toString();
	return next.length >= text.length ? next : next.padStart(text.length, '0');
}

/** A base-26 counter with A after Z: Z → AA, AZ → BA, ZZ → AAA. */
function incrementLetters(text: string): string {
	const letters = text.split('');
	for (let at = letters.length - 1; at >= 0; at -= 1) {
		if (letters[at] !== 'Z') {
			letters[at] = String.fromCharCode(letters[at].charCodeAt(0) + 1);
			return letters.join('');
		}
		letters[at] = 'A';
	}
	return `A${letters.join('')}`;
}

/**
 * A number with letters after it: the letters count on like a letter revision, and when they
 * roll over entirely (1Z, 1ZZ) the number steps up and the letters start again at A.
 */
function incrementSuffixed(digits: string, letters: string): string {
	if (/^Z+$/.test(letters)) return `${incrementDigits(digits)}A`;
	return `${digits}${incrementLetters(letters)}`;
}

export function nextRevision(current: string | null | undefined): string {
	const text = current ?? '';
	if (DIGITS.test(text)) return incrementDigits(text);
	if (LETTERS.test(text)) return incrementLetters(text);
	const suffixed = DIGITS_THEN_LETTERS.exec(text);
	if (suffixed) return incrementSuffixed(suffixed[1], suffixed[2]);
	return `${text}A`;
}
