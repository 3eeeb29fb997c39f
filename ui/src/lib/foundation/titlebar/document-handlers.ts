// Document-wide input rules of the desktop: background tabs for links, the keyboard shortcuts
// and the context menu.
import { shortcutActions } from './commands';
import { allowsNativeContextMenu } from './context-menu';
import { desktopTabs } from './desktop-tabs';
import { backgroundTabRequest } from './links';
import { shortcutOf } from './shortcuts';

function onLinkClick(event: MouseEvent): void {
	const request = backgroundTabRequest(event, new URL(window.location.href));
	if (!request) return;
	event.preventDefault();
	event.stopPropagation();
	desktopTabs.createTab(request.url, request.title, false);
}

function onKeyDown(event: KeyboardEvent): void {
	const shortcut = shortcutOf(event);
	if (!shortcut) return;
	event.preventDefault();
	shortcutActions[shortcut]();
}

function onContextMenu(event: MouseEvent): void {
	if (!allowsNativeContextMenu(event.target)) event.preventDefault();
}

/** Installs the rules; returns the undo. */
export function installDocumentHandlers(): () => void {
	// Captured, so that the router's own link handling never sees a click meant for a new tab.
	document.addEventListener('click', onLinkClick, true);
	document.addEventListener('auxclick', onLinkClick, true);
	document.addEventListener('keydown', onKeyDown, true);
	document.addEventListener('contextmenu', onContextMenu, true);
	return () => {
		document.removeEventListener('click', onLinkClick, true);
		document.removeEventListener('auxclick', onLinkClick, true);
		document.removeEventListener('keydown', onKeyDown, true);
		document.removeEventListener('contextmenu', onContextMenu, true);
	};
}
