// The title bar's menus: labels, the shortcut shown beside each item, and what it does.
import {
	openDocumentation,
	openSettings,
	pressSearchShortcut,
	reloadPage,
	reportBug,
	showAbout,
	zoom
} from './commands';
import { pasteFromClipboard, runEditCommand } from './edit-actions';
import { openNewWindow, quitApplication, toggleFullscreen } from './window-actions';

export interface MenuEntry {
	label: string;
	shortcut?: string;
	run: () => void;
	/** Draws a separator above the entry. */
	startsGroup?: boolean;
}

export interface AppMenu {
	label: string;
	entries: MenuEntry[];
	/** Its entries act on the field that had the focus before the menu opened. */
	actsOnEditedField?: boolean;
}

export const APP_MENUS: readonly AppMenu[] = [
	{
		label: 'File',
		entries: [
			{ label: 'New Window', shortcut: 'Ctrl+N', run: () => void openNewWindow() },
			{ label: 'Settings', shortcut: 'Ctrl+,', run: () => void openSettings(), startsGroup: true },
			{ label: 'Quit', shortcut: 'Ctrl+Q', run: () => void quitApplication(), startsGroup: true }
		]
	},
	{
		label: 'Edit',
		actsOnEditedField: true,
		entries: [
			{ label: 'Undo', shortcut: 'Ctrl+Z', run: () => runEditCommand('undo') },
			{ label: 'Redo', shortcut: 'Ctrl+Shift+Z', run: () => runEditCommand('redo') },
			{ label: 'Cut', shortcut: 'Ctrl+X', run: () => runEditCommand('cut'), startsGroup: true },
			{ label: 'Copy', shortcut: 'Ctrl+C', run: () => runEditCommand('copy') },
			{ label: 'Paste', shortcut: 'Ctrl+V', run: () => void pasteFromClipboard() },
			{ label: 'Select All', shortcut: 'Ctrl+A', run: () => runEditCommand('selectAll'), startsGroup: true }
		]
	},
	{
		label: 'View',
		entries: [
			{ label: 'Reload', shortcut: 'Ctrl+R', run: reloadPage },
			{ label: 'Zoom In', shortcut: 'Ctrl+=', run: zoom.zoomIn, startsGroup: true },
			{ label: 'Zoom Out', shortcut: 'Ctrl+-', run: zoom.zoomOut },
			{ label: 'Reset Zoom', shortcut: 'Ctrl+0', run: zoom.reset },
			{ label: 'Toggle Fullscreen', shortcut: 'F11', run: () => void toggleFullscreen(), startsGroup: true }
		]
	},
	{
		label: 'Help',
		entries: [
			{ label: 'Keyboard Shortcuts', shortcut: 'Ctrl+K', run: pressSearchShortcut },
			{ label: 'Documentation', run: () => void openDocumentation(), startsGroup: true },
			{ label: 'Report a Bug', run: () => void reportBug() },
			{ label: 'About Ostrel', run: () => void showAbout(), startsGroup: true }
		]
	}
];
