// The Edit menu acts on the field the user was editing. Opening a menu moves the focus into it,
// so the last edited field and its selection are remembered and restored before each command.
import { isEditable } from './context-menu';

export type EditCommand = 'undo' | 'redo' | 'cut' | 'copy' | 'selectAll';

interface EditTarget {
	element: HTMLElement;
	/** Only kept for rich-text fields; text inputs keep their own selection. */
	range: Range | null;
}

let lastTarget: EditTarget | null = null;

function selectionRange(): Range | null {
	const selection = document.getSelection();
	return selection && selection.rangeCount > 0 ? selection.getRangeAt(0).cloneRange() : null;
}

function remember(event: FocusEvent): void {
	const element = event.target;
	if (!(element instanceof HTMLElement) || !isEditable(element)) return;
	lastTarget = { element, range: element.isContentEditable ? selectionRange() : null };
}

/** Starts following the edited field; returns the undo. */
export function trackEditTarget(): () => void {
	// Leaving the field is the moment its selection is still the one the user made.
	document.addEventListener('focusout', remember, true);
	document.addEventListener('focusin', remember, true);
	return () => {
		document.removeEventListener('focusout', remember, true);
		document.removeEventListener('focusin', remember, true);
		lastTarget = null;
	};
}

function restoreEditTarget(): void {
	if (!lastTarget?.element.isConnected) return;
	lastTarget.element.focus();
	if (!lastTarget.range) return;
	const selection = document.getSelection();
	selection?.removeAllRanges();
	selection?.addRange(lastTarget.range);
}

export function runEditCommand(command: EditCommand): void {
	restoreEditTarget();
	document.execCommand(command);
}

/** Inserts the clipboard's text at the cursor; a refused clipboard read changes nothing. */
export async function pasteFromClipboard(): Promise<void> {
	restoreEditTarget();
	try {
		const text = await navigator.clipboard.readText();
		restoreEditTarget();
		document.execCommand('insertText', false, text);
	} catch {
		// The clipboard may be empty, hold no text, or be refused to the page.
	}
}
