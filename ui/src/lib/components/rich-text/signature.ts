// From an empty start marker paragraph to the next empty end marker paragraph, both included.
// The paragraphs may carry other attributes (a style) besides their class.
const SIGNATURE_BLOCK = /<p\b[^>]*\bclass="mail-sig-start-[^"]*"[^>]*><\/p>[\s\S]*?<p\b[^>]*\bclass="mail-sig-end-[^"]*"[^>]*><\/p>/g;

/** The body with every signature block replaced by the given signature's block at its end. */
export function swapSignature(body: string, signature: { id: string; content: string }): string {
	const marker = signature.id.replaceAll('-', '');
	const rest = body.replace(SIGNATURE_BLOCK, '');
	return `${rest}<p></p><p class="mail-sig-start-${marker}" style="display:none"></p>${signature.content}<p class="mail-sig-end-${marker}" style="display:none"></p>`;
}
