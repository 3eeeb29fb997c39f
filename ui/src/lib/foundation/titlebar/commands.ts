// What the menus and the keyboard shortcuts do. Both call the same actions, so a menu item and
// its shortcut can never drift apart.
import { goto } from '$app/navigation';
import { get } from 'svelte/store';
import { toast } from '../toast';
import { desktopTabs } from './desktop-tabs';
import type { Shortcut } from './shortcuts';
import {
	applicationTitle,
	helpSettings,
	openExternal,
	openNewWindow,
	quitApplication,
	setWebViewZoom,
	toggleFullscreen
} from './window-actions';
import { createZoomControl } from './zoom';

/** This window's zoom; every window has its own. */
export const zoom = createZoomControl((factor) => void setWebViewZoom(factor));

export const SETTINGS_URL = '/settings';

export const openSettings = (): Promise<void> => goto(SETTINGS_URL);
export const reloadPage = (): void => window.location.reload();

export const shortcutActions: Readonly<Record<Shortcut, () => void>> = {
	'new-tab': () => desktopTabs.createTab(),
	'close-tab': () => desktopTabs.closeTab(get(desktopTabs).activeTabId),
	'new-window': () => void openNewWindow(),
	quit: () => void quitApplication(),
	settings: () => void openSettings(),
	reload: reloadPage,
	'zoom-in': zoom.zoomIn,
	'zoom-out': zoom.zoomOut,
	'zoom-reset': zoom.reset,
	fullscreen: () => void toggleFullscreen()
};

/** The search listens for Ctrl+K on the page; the Help menu presses it for the user. */
export function pressSearchShortcut(): void {
	document.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', code: 'KeyK', ctrlKey: true, bubbles: true }));
}

export const openDocumentation = (): Promise<void> => openExternal(helpSettings().productSite);
export const reportBug = (): Promise<void> => openExternal(`mailto:${helpSettings().supportEmail}`);

export async function showAbout(): Promise<void> {
	try {
		toast.info(await applicationTitle());
	} catch (error) {
		console.error('[TitleBar] reading the application version failed', error);
	}
}
