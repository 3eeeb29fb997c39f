import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { newTabId, TAB_ID_LENGTH } from './tab-id';
import { deriveTabTitle } from './tab-title';
import { createTabStore, RECORD_DELAY_MS, restoredAddress, TABS_RESTORED_KEY, TABS_STORAGE_KEY, type TabEnvironment, type TabState } from './tabs';

class MemoryStorage {
	readonly items = new Map<string, string>();
	getItem(key: string): string | null {
		return this.items.get(key) ?? null;
	}
	setItem(key: string, value: string): void {
		this.items.set(key, value);
	}
}

function setup(stored?: unknown) {
	const storage = new MemoryStorage();
	if (stored !== undefined) {
		storage.setItem(TABS_STORAGE_KEY, typeof stored === 'string' ? stored : JSON.stringify(stored));
	}
	let counter = 0;
	const env = {
		storage,
		navigate: vi.fn<TabEnvironment['navigate']>(),
		closeWindow: vi.fn(),
		newId: () => `tab${++counter}`
	};
	const store = createTabStore(env);
	const saved = (): TabState => JSON.parse(storage.getItem(TABS_STORAGE_KEY) ?? 'null');
	return { store, env, storage, saved };
}

const threeTabs = {
	tabs: [
		{ id: 'a', url: '/dashboard', title: 'Dashboard' },
		{ id: 'b', url: '/settings/account/profile', title: 'Profile' },
		{ id: 'c', url: '/o1/p1/mail/inbox', title: 'Mail' }
	],
	activeTabId: 'c'
};

describe('tab ids', () => {
	it('are 21 URL-safe symbols and differ each time', () => {
		const ids = new Set(Array.from({ length: 200 }, newTabId));
		expect(ids.size).toBe(200);
		for (const id of ids) expect(id).toMatch(new RegExp(`^[A-Za-z0-9_-]{${TAB_ID_LENGTH}}$`));
	});
});

describe('deriveTabTitle', () => {
	it.each([
		['/o1/p1/documents/register', 'Documents'],
		['/o1/p1/contracts/c1/progressclaims/claim-7', 'Contracts'],
		['/dashboard?tab=recent', 'Dashboard'],
		['/o1/p1/quality-safety/photos', 'Photos'],
		['/o1/p1/open-items', 'Open Items'],
		['/o1/user-applications', 'O1'],
		// The last part is too long to be a word, so the nearest shorter part names the tab.
		['/o1-p/abcdefghijklmnopqrstu', 'O1 P'],
		['/0123456789abcdef/fedcba9876543210', 'New Tab'],
		['/', 'New Tab'],
		['', 'New Tab']
	])('%s → %s', (url, title) => {
		expect(deriveTabTitle(url)).toBe(title);
	});

	it('ignores keys inherited by every object', () => {
		expect(deriveTabTitle('/constructor')).toBe('Constructor');
	});
});

describe('init', () => {
	it('starts one tab for the current address when nothing is stored, and saves it', () => {
		const { store, saved, env } = setup();
		store.init('/o1/p1/documents/register');
		expect(get(store)).toEqual({
			tabs: [{ id: 'tab1', url: '/o1/p1/documents/register', title: 'Documents' }],
			activeTabId: 'tab1'
		});
		expect(saved()).toEqual(get(store));
		expect(env.navigate).not.toHaveBeenCalled();
	});

	it.each([
		['not JSON', '{tabs:'],
		['the wrong shape', { tabs: 'x', activeTabId: 1 }],
		['an empty list', { tabs: [], activeTabId: '' }],
		['a tab without id', { tabs: [{ url: '/a', title: 'A' }], activeTabId: '' }]
	])('falls back to one tab when the stored state is %s', (_, stored) => {
		const { store } = setup(stored);
		store.init('/auth');
		expect(get(store).tabs).toEqual([{ id: 'tab1', url: '/auth', title: 'Sign In' }]);
	});

	it('restores the stored tabs and returns to the active tab’s address as a tab switch', () => {
		const { store, env } = setup(threeTabs);
		store.init('/');
		expect(get(store)).toEqual(threeTabs);
		expect(env.navigate).toHaveBeenCalledWith('/o1/p1/mail/inbox');
		expect(store.isSwitching()).toBe(true);
	});

	// Signing in loads the landing page in full; going back to the tab stored before (the
	// sign-in page) would send the user straight back to it.
	it('restores once per window: a later full load keeps its own address', () => {
		const { env } = setup(threeTabs);
		const pageSession = new MemoryStorage();
		const first = createTabStore({ ...env, pageSession });
		first.init('/');
		expect(env.navigate).toHaveBeenCalledWith('/o1/p1/mail/inbox');
		expect(pageSession.getItem(TABS_RESTORED_KEY)).toBe('1');

		env.navigate.mockClear();
		const later = createTabStore({ ...env, pageSession });
		later.init('/dashboard');
		expect(env.navigate).not.toHaveBeenCalled();
		expect(get(later).tabs.map((tab) => tab.url)).toEqual(['/dashboard', '/settings/account/profile', '/dashboard']);
		expect(get(later).activeTabId).toBe('c');
	});

	it('activates the first tab when the stored active id is not in the list', () => {
		const { store, env } = setup({ ...threeTabs, activeTabId: 'gone' });
		store.init('/');
		expect(get(store).activeTabId).toBe('a');
		expect(env.navigate).toHaveBeenCalledWith('/dashboard');
	});

	it('does not navigate when already at the active tab’s address', () => {
		const { store, env } = setup(threeTabs);
		store.init('/o1/p1/mail/inbox');
		expect(env.navigate).not.toHaveBeenCalled();
	});

	it('survives a storage that throws', () => {
		const env = {
			storage: {
				getItem: () => {
					throw new Error('denied');
				},
				setItem: () => {
					throw new Error('denied');
				}
			},
			navigate: vi.fn(),
			closeWindow: vi.fn(),
			newId: () => 'only'
		};
		const store = createTabStore(env);
		store.init('/dashboard');
		store.createTab('/reports');
		expect(get(store).tabs.map((tab) => tab.url)).toEqual(['/dashboard', '/reports']);
	});
});

// Read before the first page is drawn, so a restart opens at the restored tab directly.
describe('restoredAddress', () => {
	it.each([
		{ name: 'the active tab on a first load', stored: threeTabs, restoredBefore: false, address: '/o1/p1/mail/inbox' },
		{ name: 'the first tab when the active id is gone', stored: { ...threeTabs, activeTabId: 'gone' }, restoredBefore: false, address: '/dashboard' },
		{ name: 'nothing on a later load of the window', stored: threeTabs, restoredBefore: true, address: null },
		{ name: 'nothing when no tabs are stored', stored: undefined, restoredBefore: false, address: null },
		{ name: 'nothing for a malformed state', stored: '{tabs:', restoredBefore: false, address: null }
	])('gives $name', ({ stored, restoredBefore, address }) => {
		const { storage } = setup(stored);
		const pageSession = new MemoryStorage();
		if (restoredBefore) pageSession.setItem(TABS_RESTORED_KEY, '1');
		expect(restoredAddress(storage, pageSession)).toBe(address);
		// Reading leaves the window's first load to the tab store.
		expect(pageSession.getItem(TABS_RESTORED_KEY)).toBe(restoredBefore ? '1' : null);
	});
});

describe('tab operations', () => {
	let ctx: ReturnType<typeof setup>;
	beforeEach(() => {
		ctx = setup(threeTabs);
		ctx.store.init('/o1/p1/mail/inbox');
	});

	it('createTab adds an activated tab at /dashboard by default and navigates to it', () => {
		const tab = ctx.store.createTab();
		expect(tab).toEqual({ id: 'tab1', url: '/dashboard', title: 'Dashboard' });
		expect(get(ctx.store).activeTabId).toBe('tab1');
		expect(ctx.env.navigate).toHaveBeenLastCalledWith('/dashboard');
		expect(ctx.saved().tabs.at(-1)).toEqual(tab);
	});

	it('createTab in the background keeps the active tab and the page', () => {
		const tab = ctx.store.createTab('/o1/p1/documents/register', '  ', false);
		expect(get(ctx.store).activeTabId).toBe('c');
		expect(ctx.env.navigate).not.toHaveBeenCalled();
		expect(tab.title).toBe('  ');
		expect(ctx.store.createTab('/o1/p1/mail/m1', '', false).title).toBe('Mail');
	});

	it('closing the active last of three tabs activates the new last tab', () => {
		ctx.store.closeTab('c');
		expect(get(ctx.store)).toEqual({ tabs: threeTabs.tabs.slice(0, 2), activeTabId: 'b' });
		expect(ctx.env.navigate).toHaveBeenCalledWith('/settings/account/profile');
		expect(ctx.saved().activeTabId).toBe('b');
	});

	it('closing an active middle tab activates the tab that takes its place', () => {
		ctx.store.switchTab('b');
		ctx.store.closeTab('b');
		expect(get(ctx.store).activeTabId).toBe('c');
		expect(ctx.env.navigate).toHaveBeenLastCalledWith('/o1/p1/mail/inbox');
	});

	it('closing an inactive tab keeps the page', () => {
		ctx.store.closeTab('a');
		expect(get(ctx.store)).toEqual({ tabs: threeTabs.tabs.slice(1), activeTabId: 'c' });
		expect(ctx.env.navigate).not.toHaveBeenCalled();
	});

	it('closing an unknown id changes nothing', () => {
		ctx.store.closeTab('nope');
		expect(get(ctx.store)).toEqual(threeTabs);
	});

	it('closing the only tab closes the window and keeps the tab', () => {
		ctx.store.closeTab('a');
		ctx.store.closeTab('b');
		ctx.store.closeTab('c');
		expect(ctx.env.closeWindow).toHaveBeenCalledOnce();
		expect(get(ctx.store).tabs.map((tab) => tab.id)).toEqual(['c']);
	});

	it('switchTab ignores the active tab and unknown ids', () => {
		ctx.store.switchTab('c');
		ctx.store.switchTab('zzz');
		expect(ctx.env.navigate).not.toHaveBeenCalled();
		ctx.store.switchTab('a');
		expect(ctx.env.navigate).toHaveBeenCalledWith('/dashboard');
		expect(ctx.saved().activeTabId).toBe('a');
	});

	it.each([
		['Inbox | Ostrel', 'Inbox | Ostrel'],
		['Ostrel', 'Mail'],
		['', 'Mail']
	])('updateActiveTab with the page title %j names the tab %j', (pageTitle, expected) => {
		ctx.store.updateActiveTab('/o1/p1/mail/m42', pageTitle);
		expect(get(ctx.store).tabs[2]).toEqual({ id: 'c', url: '/o1/p1/mail/m42', title: expected });
		expect(ctx.saved().tabs[2].url).toBe('/o1/p1/mail/m42');
	});
});

describe('recording navigations', () => {
	beforeEach(() => vi.useFakeTimers());
	afterEach(() => vi.useRealTimers());

	const page = (url: string, title = 'Ostrel') => () => ({ url, title });

	it('updates the active tab 50 ms after a navigation, with the page as it is then', () => {
		const { store } = setup(threeTabs);
		store.init('/o1/p1/mail/inbox');
		let current = { url: '/o1/p1/mail/drafts', title: 'Ostrel' };
		store.recordNavigation(() => current);
		current = { url: '/o1/p1/mail/drafts', title: 'Drafts | Ostrel' };
		vi.advanceTimersByTime(RECORD_DELAY_MS - 1);
		expect(get(store).tabs[2].url).toBe('/o1/p1/mail/inbox');
		vi.advanceTimersByTime(1);
		expect(get(store).tabs[2]).toEqual({ id: 'c', url: '/o1/p1/mail/drafts', title: 'Drafts | Ostrel' });
	});

	// Each operation's own navigation lands on a page whose title differs from the tab's, so
	// recording it would show; once the operation ends, recording works again.
	it.each([
		{ name: 'switching', act: (store: ReturnType<typeof setup>['store']) => store.switchTab('a'), lands: '/dashboard' },
		{ name: 'creating', act: (store: ReturnType<typeof setup>['store']) => void store.createTab(), lands: '/dashboard' },
		{ name: 'closing', act: (store: ReturnType<typeof setup>['store']) => store.closeTab('c'), lands: '/settings/account/profile' }
	])('does not record the navigation caused by $name a tab', async ({ act, lands }) => {
		let finish: () => void = () => {};
		const { store, env } = setup(threeTabs);
		env.navigate.mockImplementation(() => new Promise<void>((resolve) => (finish = resolve)));
		store.init('/o1/p1/mail/inbox');
		act(store);
		const before = get(store);
		store.recordNavigation(page(lands, 'Landed | Ostrel'));
		vi.advanceTimersByTime(RECORD_DELAY_MS);
		expect(get(store)).toEqual(before);
		expect(get(store).tabs.some((tab) => tab.title === 'Landed | Ostrel')).toBe(false);
		finish();
		await vi.waitFor(() => expect(store.isSwitching()).toBe(false));
		store.recordNavigation(page('/o1/p1/mail/drafts', 'Drafts | Ostrel'));
		vi.advanceTimersByTime(RECORD_DELAY_MS);
		const active = get(store).tabs.find((tab) => tab.id === get(store).activeTabId);
		expect(active).toMatchObject({ url: '/o1/p1/mail/drafts', title: 'Drafts | Ostrel' });
	});

	it('drops a pending recording when a tab operation starts, so it cannot land on the new tab', () => {
		const { store } = setup(threeTabs);
		store.init('/o1/p1/mail/inbox');
		store.recordNavigation(page('/o1/p1/mail/drafts'));
		const created = store.createTab();
		vi.advanceTimersByTime(RECORD_DELAY_MS);
		expect(get(store).tabs.find((tab) => tab.id === created.id)?.url).toBe('/dashboard');
	});

	it('ends the tab-switching state when the navigation fails', async () => {
		const { store, env } = setup(threeTabs);
		env.navigate.mockRejectedValue(new Error('aborted'));
		vi.spyOn(console, 'error').mockImplementation(() => {});
		store.init('/');
		await vi.waitFor(() => expect(store.isSwitching()).toBe(false));
	});
});
