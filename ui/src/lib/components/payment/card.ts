// What a card element reports while the user types: empty, incomplete, invalid or complete.
// The checks are the ones a provider's card element makes before it will create a payment method.

export interface CardInput {
	number: string;
	/** "MM / YY" as typed. */
	expiry: string;
	cvc: string;
}

export interface CardState {
	empty: boolean;
	complete: boolean;
	/** Shown under the field once the text is plainly wrong (not merely unfinished). */
	error: string | null;
}

export function digitsOf(text: string): string {
	return text.replace(/\D/g, '');
}

/** Groups of four, as printed on the card; at most 19 digits. */
export function formatCardNumber(text: string): string {
	return digitsOf(text)
		.slice(0, 19)
		.replace(/(\d{4})(?=\d)/g, '$1 ');
}

/** "MM / YY" from whatever digits were typed. */
export function formatExpiry(text: string): string {
	const digits = digitsOf(text).slice(0, 4);
	return digits.length > 2 ? `${digits.slice(0, 2)} / ${digits.slice(2)}` : digits;
}

export function passesLuhn(digits: string): boolean {
	let sum = 0;
	for (let i = 0; i < digits.length; i++) {
		let digit = Number(digits[digits.length - 1 - i]);
		if (i % 2 === 1) {
			digit *= 2;
			if (digit > 9) digit -= 9;
		}
		sum += digit;
	}
	return digits.length > 0 && sum % 10 === 0;
}

export function parseExpiry(expiry: string): { month: number; year: number } | null {
	const digits = digitsOf(expiry);
	if (digits.length !== 4) return null;
	const month = Number(digits.slice(0, 2));
	if (month < 1 || month > 12) return null;
	return { month, year: 2000 + Number(digits.slice(2)) };
}

export function cardState(card: CardInput, now: Date): CardState {
	const number = digitsOf(card.number);
	const expiryDigits = digitsOf(card.expiry);
	const cvc = digitsOf(card.cvc);
	const empty = !number && !expiryDigits && !cvc;
	let error: string | null = null;
	if (number.length >= 16 && !passesLuhn(number)) error = 'Your card number is invalid.';
	const expiry = parseExpiry(card.expiry);
	if (!error && expiryDigits.length >= 2 && Number(expiryDigits.slice(0, 2)) > 12) error = "Your card's expiration date is invalid.";
	if (!error && expiry) {
		const thisMonth = now.getUTCFullYear() * 12 + now.getUTCMonth();
		if (expiry.year * 12 + expiry.month - 1 < thisMonth) error = "Your card's expiration year is in the past.";
	}
	const complete = !error && number.length >= 16 && number.length <= 19 && passesLuhn(number) && expiry !== null && cvc.length >= 3 && cvc.length <= 4;
	return { empty, complete, error };
}
