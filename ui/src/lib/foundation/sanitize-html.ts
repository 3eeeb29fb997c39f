// The one gate for HTML written by other people (mail bodies, templates, signatures) before it
// is shown or put into an editor. The app runs in a view that can reach shell commands, so
// nothing that runs, embeds another page or submits anything may pass.
import DOMPurify from 'dompurify';
import { apiBaseUrl } from './api/url';

const FORBID_TAGS = ['script', 'style', 'iframe', 'frame', 'frameset', 'object', 'embed', 'applet', 'form', 'input', 'button', 'select', 'textarea', 'option', 'link', 'meta', 'base', 'svg', 'math', 'template', 'noscript'];
const FORBID_ATTR = ['action', 'formaction', 'srcset', 'ping', 'background', 'xlink:href'];

// Links may lead to web pages, mail addresses, telephone numbers and our own pages; anything
// else (javascript:, vbscript:, data:, file:, the shell's own scheme) is dropped.
const SAFE_LINK = /^(?:https?:|mailto:|tel:|#|\/(?!\/)|[^:/?#]*(?:[/?#]|$))/i;

/** Whether an image may load: from https, inline image data, or our own backend. */
function safeImageSource(src: string): boolean {
	const value = src.trim();
	if (/^https:\/\//i.test(value)) return true;
	if (/^data:image\/(?:png|jpe?g|gif|webp|bmp);/i.test(value)) return true;
	if (/^\/(?!\/)/.test(value)) return true;
	const base = apiBaseUrl();
	return base !== '' && value.startsWith(`${base}/`);
}

let purifier: ReturnType<typeof DOMPurify> | null = null;

function instance(): ReturnType<typeof DOMPurify> {
	if (purifier) return purifier;
	const made = DOMPurify(window);
	made.addHook('uponSanitizeAttribute', (_node, data) => {
		// Handlers are refused by DOMPurify already; this also catches names it might let through.
		if (data.attrName.startsWith('on')) data.keepAttr = false;
	});
	made.addHook('afterSanitizeAttributes', (node) => {
		if (node.tagName === 'IMG') {
			const src = node.getAttribute('src');
			if (src !== null && !safeImageSource(src)) node.removeAttribute('src');
		}
		if (node.tagName === 'A') {
			const href = node.getAttribute('href');
			if (href !== null && !SAFE_LINK.test(href.trim())) node.removeAttribute('href');
			// A link that opens elsewhere must not hand that page a handle back to this one.
			if (node.hasAttribute('target')) {
				node.setAttribute('target', '_blank');
				node.setAttribute('rel', 'noopener noreferrer');
			}
		}
	});
	purifier = made;
	return made;
}

/** The HTML with everything that could run, embed or submit removed; formatting, tables, links and images stay. */
export function sanitizeHtml(html: string): string {
	if (!html) return '';
	return instance().sanitize(html, {
		FORBID_TAGS,
		FORBID_ATTR,
		ADD_ATTR: ['target'],
		ALLOW_DATA_ATTR: false,
		USE_PROFILES: { html: true }
	}) as string;
}
