// Tab ids: 21 symbols of a 64-symbol URL-safe alphabet from the cryptographic source.

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-';
export const TAB_ID_LENGTH = 21;

export function newTabId(): string {
	const bytes = crypto.getRandomValues(new Uint8Array(TAB_ID_LENGTH));
	// 64 divides 256, so masking keeps every symbol equally likely.
	return Array.from(bytes, (byte) => ALPHABET[byte & 63]).join('');
}
