// The desktop tab model: each tab remembers one address inside the application. The state is
// kept in local storage, shared by every window of the application.
import { get, writable, type Readable } from 'svelte/store';
import { z } from 'zod';
import { newTabId } from './tab-id';
import { deriveTabTitle } from './tab-title';

export const TABS_STORAGE_KEY = 'ostrel-desktop-tabs';
export const DEFAULT_TAB_URL = '/dashboard';
/** Set in a web view's session storage once its tabs were restored from local storage. */
export const TABS_RESTORED_KEY = 'ostrel-desktop-tabs-restored';
/** Lets the page settle (title, redirects) before its address is recorded. */
export const RECORD_DELAY_MS = 50;
/** The document title of pages that set none of their own. */
const GENERIC_TITLE = 'Ostrel';

const tabSchema = z.object({ id: z.string().min(1), url: z.string(), title: z.string() });
const storedStateSchema = z.object({ tabs: z.array(tabSchema), activeTabId: z.string() });

export type Tab = z.infer<typeof tabSchema>;
export type TabState = z.infer<typeof storedStateSchema>;

type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem'>;

export interface TabEnvironment {
	/** Null when the web view offers no storage. */
	storage: KeyValueStorage | null;
	/**
	 * Storage that lives as long as this window's web view (session storage). It tells the
	 * window's first page load, which restores the stored tabs, from later full loads (after
	 * signing in, say), which keep their own address. Without it every load restores.
	 */
	pageSession?: KeyValueStorage | null;
	/** Goes to an address inside the application; settles when the page has loaded. */
	navigate: (url: string) => Promise<unknown> | void;
	/** What closing the only tab does to this window. */
	closeWindow: () => void;
	newId?: () => string;
}

export interface CurrentPage {
	url: string;
	title: string;
}

export interface TabStore extends Readable<TabState> {
	init(currentUrl: string): void;
	createTab(url?: string, title?: string, activate?: boolean): Tab;
	closeTab(id: string): void;
	switchTab(id: string): void;
	updateActiveTab(url: string, title: string): void;
	/** Called after every navigation; records it unless a tab operation caused it. */
	recordNavigation(readPage: () => CurrentPage): void;
	isSwitching(): boolean;
}

function readStoredState(storage: KeyValueStorage | null): TabState | null {
	try {
		const raw = storage?.getItem(TABS_STORAGE_KEY);
		if (!raw) return null;
		const parsed = storedStateSchema.safeParse(JSON.parse(raw));
		return parsed.success ? parsed.data : null;
	} catch {
		return null;
	}
}

function activeOf(stored: TabState): Tab {
	return stored.tabs.find((tab) => tab.id === stored.activeTabId) ?? stored.tabs[0];
}

/**
 * The address a window's first page load restores (its active tab's), or null when there is
 * nothing to restore or this is a later load of the window. Read before the first page is
 * drawn, so the window opens at the restored tab instead of passing through the start page.
 */
export function restoredAddress(storage: KeyValueStorage | null, pageSession: KeyValueStorage | null): string | null {
	try {
		if (pageSession?.getItem(TABS_RESTORED_KEY) === '1') return null;
	} catch {
		// No session storage: every load is a first one.
	}
	const stored = readStoredState(storage);
	return stored && stored.tabs.length > 0 ? activeOf(stored).url : null;
}

/** A page's own title, unless it is empty or the generic one every untitled page has. */
function pageTitleOr(url: string, title: string): string {
	return title && title !== GENERIC_TITLE ? title : deriveTabTitle(url);
}

export function createTabStore(env: TabEnvironment): TabStore {
	const state = writable<TabState>({ tabs: [], activeTabId: '' });
	const newId = env.newId ?? newTabId;
	let switchesInFlight = 0;
	let pendingRecord: ReturnType<typeof setTimeout> | undefined;

	function save(): void {
		try {
			env.storage?.setItem(TABS_STORAGE_KEY, JSON.stringify(get(state)));
		} catch {
			// A full or disabled storage only costs the tabs of the next run.
		}
	}

	function cancelPendingRecord(): void {
		clearTimeout(pendingRecord);
		pendingRecord = undefined;
	}

	async function navigateAsSwitch(url: string): Promise<void> {
		// A recording scheduled for the page being left would land on the new active tab.
		cancelPendingRecord();
		switchesInFlight += 1;
		try {
			await env.navigate(url);
		} catch (error) {
			console.error('[TitleBar] tab navigation failed', error);
		} finally {
			switchesInFlight -= 1;
		}
	}

	function activeTab(): Tab | undefined {
		const { tabs, activeTabId } = get(state);
		return tabs.find((tab) => tab.id === activeTabId);
	}

	function startFresh(currentUrl: string): void {
		const tab = { id: newId(), url: currentUrl, title: deriveTabTitle(currentUrl) };
		state.set({ tabs: [tab], activeTabId: tab.id });
		save();
	}

	function restore(stored: TabState, currentUrl: string): void {
		const active = activeOf(stored);
		state.set({ tabs: stored.tabs, activeTabId: active.id });
		if (active.url !== currentUrl) void navigateAsSwitch(active.url);
	}

	/** A later full load in the same window: the active tab takes the address just loaded. */
	function adopt(stored: TabState, currentUrl: string): void {
		const active = activeOf(stored);
		const tabs = stored.tabs.map((tab) => (tab.id === active.id ? { ...tab, url: currentUrl, title: deriveTabTitle(currentUrl) } : tab));
		state.set({ tabs, activeTabId: active.id });
		save();
	}

	/** True once per window: on the first page load since its web view was made. */
	function firstLoadOfWindow(): boolean {
		try {
			if (env.pageSession?.getItem(TABS_RESTORED_KEY) === '1') return false;
			env.pageSession?.setItem(TABS_RESTORED_KEY, '1');
		} catch {
			// No session storage: restore as on a first load.
		}
		return true;
	}

	function init(currentUrl: string): void {
		try {
			const stored = readStoredState(env.storage);
			const firstLoad = firstLoadOfWindow();
			if (stored && stored.tabs.length > 0) {
				if (firstLoad) restore(stored, currentUrl);
				else adopt(stored, currentUrl);
			} else startFresh(currentUrl);
		} catch (error) {
			console.error('[TitleBar] restoring tabs failed', error);
			startFresh(currentUrl);
		}
	}

	function createTab(url = DEFAULT_TAB_URL, title?: string, activate = true): Tab {
		const tab = { id: newId(), url, title: title || deriveTabTitle(url) };
		state.update(({ tabs, activeTabId }) => ({
			tabs: [...tabs, tab],
			activeTabId: activate ? tab.id : activeTabId
		}));
		if (activate) void navigateAsSwitch(url);
		save();
		return tab;
	}

	function closeTab(id: string): void {
		const { tabs, activeTabId } = get(state);
		const index = tabs.findIndex((tab) => tab.id === id);
		if (index < 0) return;
		if (tabs.length === 1) {
			env.closeWindow();
			return;
		}
		const remaining = tabs.filter((tab) => tab.id !== id);
		if (id !== activeTabId) {
			state.set({ tabs: remaining, activeTabId });
		} else {
			const next = remaining[Math.min(index, remaining.length - 1)];
			state.set({ tabs: remaining, activeTabId: next.id });
			void navigateAsSwitch(next.url);
		}
		save();
	}

	function switchTab(id: string): void {
		const { tabs, activeTabId } = get(state);
		const target = tabs.find((tab) => tab.id === id);
		if (!target || id === activeTabId) return;
		state.set({ tabs, activeTabId: id });
		void navigateAsSwitch(target.url);
		save();
	}

	function updateActiveTab(url: string, title: string): void {
		const active = activeTab();
		if (!active) return;
		const updated = { ...active, url, title: pageTitleOr(url, title) };
		state.update(({ tabs, activeTabId }) => ({
			tabs: tabs.map((tab) => (tab.id === active.id ? updated : tab)),
			activeTabId
		}));
		save();
	}

	function recordNavigation(readPage: () => CurrentPage): void {
		if (switchesInFlight > 0) return;
		cancelPendingRecord();
		pendingRecord = setTimeout(() => {
			pendingRecord = undefined;
			const page = readPage();
			updateActiveTab(page.url, page.title);
		}, RECORD_DELAY_MS);
	}

	return {
		subscribe: state.subscribe,
		init,
		createTab,
		closeTab,
		switchTab,
		updateActiveTab,
		recordNavigation,
		isSwitching: () => switchesInFlight > 0
	};
}
