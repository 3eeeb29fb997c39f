const URL_SAFE_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-';
const UPLOAD_ID_LENGTH = 21;

/**
 * A fresh upload identifier: 21 URL-safe characters from the cryptographic random source.
 * The alphabet has exactly 64 symbols, so masking each byte to its low 6 bits is unbiased.
 */
export function createUploadId(): string {
	const bytes = crypto.getRandomValues(new Uint8Array(UPLOAD_ID_LENGTH));
	let id = '';
	for (const byte of bytes) id += URL_SAFE_ALPHABET[byte & 63];
	return id;
}
