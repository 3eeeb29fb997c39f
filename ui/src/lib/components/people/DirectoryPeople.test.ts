// `?userId=` opens the user detail sheet whether the screen mounted after a full load (when the
// first navigation has already reported) or the address changed while it was open.
import { cleanup, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';

const navigation = vi.hoisted(() => ({
	arrivals: [] as ((navigation: { to: { url: URL } | null }) => void)[],
	replaceState: vi.fn()
}));
vi.mock('$app/navigation', () => ({
	afterNavigate: (callback: (navigation: { to: { url: URL } | null }) => void) => navigation.arrivals.push(callback),
	replaceState: navigation.replaceState,
	goto: vi.fn(),
	invalidateAll: vi.fn()
}));
const state = vi.hoisted(() => ({ page: { url: new URL('http://app.test/o/p/directory/people'), state: {} } }));
vi.mock('$app/state', () => state);

import DirectoryPeople from './DirectoryPeople.svelte';
import type { DirectoryPerson } from './directory-types';

const people: DirectoryPerson[] = [
	{ id: 'u-ana', organisationUserId: 'm-ana', email: 'ana@x.test', firstName: 'Ana', lastName: 'Ortiz' },
	{ id: 'u-ben', organisationUserId: 'm-ben', email: 'ben@x.test', firstName: 'Ben', lastName: 'Hale' }
];

function show(address: string, more: { people?: DirectoryPerson[]; complete?: boolean } = {}) {
	state.page.url = new URL(address, 'http://app.test');
	return render(DirectoryPeople, {
		where: { scope: 'project', organisationId: 'o', projectId: 'p' },
		people: more.people ?? people,
		complete: more.complete,
		canRemoveInBulk: false,
		onReload: async () => {}
	});
}

const sheetName = () => document.querySelector('[data-user-sheet]')?.textContent ?? '';

beforeEach(() => {
	navigation.arrivals.length = 0;
	navigation.replaceState.mockReset();
});
afterEach(cleanup);

it('after a full load, opens the person named by membership and takes the parameter away', async () => {
	// The first navigation ended before the screen mounted: no arrival is reported to it.
	show('/o/p/directory/people?userId=m-ben');
	await waitFor(() => expect(sheetName()).toContain('Ben Hale'));
	expect(screen.getByText('User Details')).toBeTruthy();
	expect(navigation.replaceState).toHaveBeenCalledTimes(1);
	expect(String(navigation.replaceState.mock.calls[0][0])).toBe('http://app.test/o/p/directory/people');
});

it('opens the person of a later address, by user id too, and leaves an unknown one in place', async () => {
	show('/o/p/directory/people?userId=nobody');
	await new Promise((settle) => setTimeout(settle, 20));
	expect(sheetName()).not.toContain('Ana Ortiz');
	expect(navigation.replaceState).not.toHaveBeenCalled();

	const to = new URL('http://app.test/o/p/directory/people?userId=u-ana');
	state.page.url = to;
	navigation.arrivals.forEach((arrive) => arrive({ to: { url: to } }));
	await waitFor(() => expect(sheetName()).toContain('Ana Ortiz'));
	expect(navigation.replaceState).toHaveBeenCalledTimes(1);
});

it('shows the first people of a list still on its way but takes no input until the whole list is here', async () => {
	const table = show('/o/p/directory/people', { people: people.slice(0, 1), complete: false });
	const area = () => document.querySelector('[data-data-table]')?.closest('[inert]') ?? null;
	expect(screen.getByText('Ana Ortiz')).toBeTruthy();
	expect(area()).not.toBeNull();
	expect(area()?.getAttribute('aria-busy')).toBe('true');

	await table.rerender({ people, complete: true });
	expect(screen.getByText('Ben Hale')).toBeTruthy();
	expect(area()).toBeNull();
});
