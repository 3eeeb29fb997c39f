// This window's tabs, kept in the storage every window of the application shares.
import { goto } from '$app/navigation';
import { createTabStore, restoredAddress } from './tabs';
import { closeWindow } from './window-actions';

function webViewStorage(kind: 'localStorage' | 'sessionStorage'): Storage | null {
	try {
		return window[kind];
	} catch {
		return null;
	}
}

const storage = typeof window === 'undefined' ? null : webViewStorage('localStorage');
const pageSession = typeof window === 'undefined' ? null : webViewStorage('sessionStorage');

export const desktopTabs = createTabStore({
	storage,
	pageSession,
	navigate: (url) => goto(url),
	closeWindow: () => void closeWindow()
});

/** The address inside the application, as tabs record it: path and query. */
export function currentAddress(): string {
	return window.location.pathname + window.location.search;
}

/** Where this window's first page load should open instead of `currentUrl`, if anywhere else. */
export function restoredTabAddress(currentUrl: string): string | null {
	const address = restoredAddress(storage, pageSession);
	return address && address !== currentUrl ? address : null;
}
