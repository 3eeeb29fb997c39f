// Addresses a link in a body may point to: web pages and mail addresses, never script or data.
const ALLOWED = /^(https?:|mailto:)/i;
const HAS_SCHEME = /^[a-z][a-z0-9+.-]*:/i;

/** The address to store for what the writer typed, or null when it is not an allowed link. */
export function linkAddress(typed: string): string | null {
	const text = typed.trim();
	if (text === '') return null;
	if (ALLOWED.test(text)) return text;
	if (HAS_SCHEME.test(text) && !/^[^:]+:\d/.test(text)) return null;
	if (/^[^\s@/]+@[^\s@/]+\.[^\s@/]+$/.test(text)) return `mailto:${text}`;
	return `https://${text}`;
}
