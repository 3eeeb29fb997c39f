import DOMPurify from 'dompurify';

// HTML written by other people (mail bodies, templates, signatures) is cleaned here before it
// reaches the page or an editor: no scripts, no event handlers, no javascript: links, and no
// frames, objects or forms that could load or post elsewhere.
const FORBIDDEN_TAGS = ['script', 'style', 'iframe', 'frame', 'frameset', 'object', 'embed', 'applet', 'form', 'input', 'button', 'textarea', 'select', 'option', 'base', 'meta', 'link'];

export function sanitizeHtml(html: string): string {
	return DOMPurify.sanitize(html, {
		FORBID_TAGS: FORBIDDEN_TAGS,
		FORBID_ATTR: ['formaction', 'action', 'srcdoc'],
		ALLOW_DATA_ATTR: false
	});
}
