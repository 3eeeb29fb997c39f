// The per-row menu and author chip are built on first use; until then each is one plain
// button. What matters is that the first use behaves as if they had always been there.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '$lib/foundation/testing/fake-bridge';
import AuthorChip from '$lib/components/people/AuthorChip.svelte';
import RowMenu from '$lib/components/ui/RowMenu.svelte';

afterEach(cleanup);

describe('row menu', () => {
	it.each([
		['a click', (button: HTMLElement) => fireEvent.click(button)],
		['the down arrow', (button: HTMLElement) => fireEvent.keyDown(button, { key: 'ArrowDown' })]
	])('opens on %s and runs the chosen item', async (_how, open) => {
		const run = vi.fn();
		render(RowMenu, { items: [{ label: 'Download', run }, { label: 'Delete', run: vi.fn(), destructive: true }] });
		expect(screen.queryByRole('menu')).toBeNull();
		await open(screen.getByRole('button', { name: 'Open menu' }));
		const item = await screen.findByRole('menuitem', { name: 'Download' });
		expect(screen.getByRole('menuitem', { name: 'Delete' })).toBeTruthy();
		await fireEvent.click(item);
		await waitFor(() => expect(run).toHaveBeenCalledOnce());
		expect(screen.getAllByRole('button', { name: 'Open menu' })).toHaveLength(1);
	});
});

describe('author chip', () => {
	// The backend gives avatar paths and shows the pictures only to signed-in people. On the
	// desktop the page is neither on the backend's origin nor holds the session: the bytes come
	// through the shell and are shown from an object URL. Outside addresses are used as they are.
	it.each([
		{ host: 'browser', desktop: false, avatarUrl: '/api/users/7/avatar', src: /^\/api\/users\/7\/avatar$/, fetched: null },
		{ host: 'desktop', desktop: true, avatarUrl: '/api/users/7/avatar', src: /^blob:/, fetched: 'https://api.ostrel.test/api/users/7/avatar' },
		{ host: 'desktop', desktop: true, avatarUrl: 'https://cdn.ostrel.test/a.png', src: /^https:\/\/cdn\.ostrel\.test\/a\.png$/, fetched: null }
	])('shows $avatarUrl in the $host from $src', async ({ desktop, avatarUrl, src, fetched }) => {
		const bridge = desktop ? installFakeBridge({ status: 200, headers: [['content-type', 'image/png']], chunks: ['png'] }) : null;
		try {
			const { container } = render(AuthorChip, { author: { name: 'Alex Admin', avatarUrl } });
			await waitFor(() => expect(container.querySelector('img')?.getAttribute('src')).toMatch(src));
			const asked = bridge?.calls.filter((call) => call.command === 'http.fetch').map((call) => call.args?.url) ?? [];
			expect(asked).toEqual(fetched ? [fetched] : []);
		} finally {
			delete window.__OSTREL__;
		}
	});

	it('shows the initials when the picture cannot be loaded', async () => {
		const { container } = render(AuthorChip, { author: { name: 'Alex Admin', avatarUrl: '/missing.png' } });
		await fireEvent.error(container.querySelector('img')!);
		expect(container.querySelector('img')).toBeNull();
		expect(screen.getByText('AA')).toBeTruthy();
	});

	it('shows the author on the first click', async () => {
		render(AuthorChip, { author: { name: 'Alex Admin', email: 'admin@ostrel.test', organisation: 'Harbour Constructions' } });
		expect(screen.queryByText('admin@ostrel.test')).toBeNull();
		await fireEvent.click(screen.getByRole('button', { name: /Alex Admin/ }));
		expect(await screen.findByText('admin@ostrel.test')).toBeTruthy();
		expect(screen.getByText('Harbour Constructions')).toBeTruthy();
	});
});
