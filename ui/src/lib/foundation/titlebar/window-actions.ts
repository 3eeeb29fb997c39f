// The shell commands behind the title bar. Window commands that fail (a window manager that
// refuses, a window already gone) are ignored: the user simply sees nothing happen.
import { bridge } from '../bridge';

export type ResizeEdge = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw';

const MAIN_WINDOW = 'main';

async function invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
	return bridge().invoke<T>(command, args);
}

async function attempt(command: string, args?: Record<string, unknown>): Promise<void> {
	try {
		await invoke(command, args);
	} catch {
		// Ignored on purpose, see above.
	}
}

async function readFlag(command: string): Promise<boolean> {
	try {
		return (await invoke<boolean>(command)) === true;
	} catch {
		return false;
	}
}

export const minimizeWindow = (): Promise<void> => attempt('window.minimize');
export const toggleMaximize = (): Promise<void> => attempt('window.toggle_maximize');
export const isMaximized = (): Promise<boolean> => readFlag('window.is_maximized');
export const startDragging = (): Promise<void> => attempt('window.start_dragging');
export const startResizeDragging = (edge: ResizeEdge): Promise<void> =>
	attempt('window.start_resize_dragging', { edge });
export const setWebViewZoom = (value: number): Promise<void> => attempt('webview.set_zoom', { value });

/** The web view's zoom, which outlives a full page load; null when it cannot be read. */
export async function webViewZoom(): Promise<number | null> {
	try {
		const value = await invoke<number>('webview.zoom');
		return typeof value === 'number' ? value : null;
	} catch {
		return null;
	}
}
export const quitApplication = (): Promise<void> => attempt('process.exit', { code: 0 });

export async function toggleFullscreen(): Promise<void> {
	try {
		const fullscreen = await invoke<boolean>('window.is_fullscreen');
		await invoke('window.set_fullscreen', { fullscreen: !fullscreen });
	} catch {
		// Ignored like every window command.
	}
}

/**
 * Closing keeps the main window's process and state alive by hiding it; the tray and a second
 * start bring it back. Nothing can bring back a hidden extra window, so those really close.
 */
export function closeWindow(): Promise<void> {
	return attempt(bridge().windowLabel === MAIN_WINDOW ? 'window.hide' : 'window.destroy');
}

let windowsOpened = 0;

export function openNewWindow(): Promise<void> {
	windowsOpened += 1;
	return attempt('window.create', {
		label: `window-${windowsOpened}-${Date.now()}`,
		url: '/',
		title: 'Ostrel',
		width: 1200,
		height: 800,
		minWidth: 800,
		minHeight: 600,
		center: true,
		decorations: false
	});
}

/** Opens a web or mail address in the system's own program. */
export async function openExternal(url: string): Promise<void> {
	try {
		await invoke('opener.open', { url });
	} catch (error) {
		console.error('[TitleBar] opening an address failed', error);
	}
}

export async function applicationTitle(): Promise<string> {
	const [name, version] = await Promise.all([invoke<string>('app.name'), invoke<string>('app.version')]);
	return `${name} v${version}`;
}

/** Turns this window's close requests into `onClose`; returns the undo. */
export async function interceptClose(onClose: () => void): Promise<() => void> {
	const listener = await bridge().listen('window-close-requested', onClose);
	await attempt('window.intercept_close', { enabled: true });
	return () => {
		void attempt('window.intercept_close', { enabled: false });
		void bridge().unlisten('window-close-requested', listener);
	};
}

/** Calls `onResize` after every resize of this window; returns the undo. */
export async function onWindowResized(onResize: () => void): Promise<() => void> {
	const listener = await bridge().listen('window-resized', onResize);
	return () => void bridge().unlisten('window-resized', listener);
}

export function helpSettings(): { productSite: string; supportEmail: string } {
	const { productSite, supportEmail } = bridge().config;
	return { productSite, supportEmail };
}
