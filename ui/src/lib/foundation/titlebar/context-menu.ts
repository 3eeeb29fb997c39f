// The web view's own context menu only makes sense where text can be edited.

const NON_TEXT_INPUT_TYPES = new Set([
	'button',
	'checkbox',
	'color',
	'file',
	'hidden',
	'image',
	'radio',
	'range',
	'reset',
	'submit'
]);

/** Whether `element` itself takes typed text. */
export function isEditable(element: Element): boolean {
	if (element instanceof HTMLTextAreaElement) return true;
	if (element instanceof HTMLInputElement) return !NON_TEXT_INPUT_TYPES.has(element.type);
	if (!(element instanceof HTMLElement)) return false;
	return element.isContentEditable || hasEditableAttribute(element);
}

// Some engines compute `isContentEditable` only for rendered elements; the attribute is the source.
function hasEditableAttribute(element: HTMLElement): boolean {
	const value = element.getAttribute('contenteditable');
	return value !== null && value !== 'false';
}

/** Whether a secondary click on `target` may show the web view's context menu. */
export function allowsNativeContextMenu(target: EventTarget | null): boolean {
	for (let node = target instanceof Element ? target : null; node; node = node.parentElement) {
		if (isEditable(node)) return true;
	}
	return false;
}
