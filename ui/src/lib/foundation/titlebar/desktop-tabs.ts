// This window's tabs, kept in the storage every window of the application shares.
import { goto } from '$app/navigation';
import { createTabStore } from './tabs';
import { closeWindow } from './window-actions';

function webViewStorage(kind: 'localStorage' | 'sessionStorage'): Storage | null {
	try {
		return window[kind];
	} catch {
		return null;
	}
}

export const desktopTabs = createTabStore({
	storage: typeof window === 'undefined' ? null : webViewStorage('localStorage'),
	pageSession: typeof window === 'undefined' ? null : webViewStorage('sessionStorage'),
	navigate: (url) => goto(url),
	closeWindow: () => void closeWindow()
});

/** The address inside the application, as tabs record it: path and query. */
export function currentAddress(): string {
	return window.location.pathname + window.location.search;
}
