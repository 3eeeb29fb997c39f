import type { AnyExtension } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';
import Paragraph from '@tiptap/extension-paragraph';
import Image from '@tiptap/extension-image';
import { TableKit } from '@tiptap/extension-table';
import { Placeholder } from '@tiptap/extensions';

// Paragraphs keep their class and style: hidden, empty marker paragraphs delimit a signature
// inside a body, and a signature must survive a round trip through the editor.
const MarkedParagraph = Paragraph.extend({
	addAttributes() {
		return {
			class: { default: null, parseHTML: (element) => element.getAttribute('class'), renderHTML: (attrs) => (attrs.class ? { class: attrs.class } : {}) },
			style: { default: null, parseHTML: (element) => element.getAttribute('style'), renderHTML: (attrs) => (attrs.style ? { style: attrs.style } : {}) }
		};
	}
});

export function editorExtensions(placeholder: string): AnyExtension[] {
	return [
		StarterKit.configure({
			paragraph: false,
			link: { openOnClick: false, autolink: true, protocols: ['http', 'https', 'mailto'], HTMLAttributes: { rel: 'noopener noreferrer nofollow', target: '_blank' } }
		}),
		MarkedParagraph,
		Image.configure({ inline: true, allowBase64: false }),
		TableKit.configure({ table: { resizable: false } }),
		Placeholder.configure({ placeholder })
	];
}
