// The ☆ dialog is opened by the page header setting `open`: opening must load the list and
// preset the URL to the current path, every time it opens.
import { cleanup, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, expect, it, vi } from 'vitest';

const state = vi.hoisted(() => ({ page: { url: new URL('http://app.test/o1/p1/documents/register?view=tiles') } }));
vi.mock('$app/state', () => state);

const sendJson = vi.hoisted(() => vi.fn());
vi.mock('../api', () => ({ sendJson }));

import FavoritesDialog from './FavoritesDialog.svelte';

afterEach(cleanup);

it('loads the favourites and presets the URL whenever the header opens it', async () => {
	sendJson.mockResolvedValue({ ok: true, status: 200, reply: { success: true, data: [{ id: 'f1', name: 'Register', url: '/o1/p1/documents/register', description: '' }] } });
	const dialog = render(FavoritesDialog, { open: false });
	expect(sendJson).not.toHaveBeenCalled();

	await dialog.rerender({ open: true });
	expect(await screen.findByText('Register')).toBeTruthy();
	expect(sendJson).toHaveBeenCalledWith('GET', '/api/favorites');
	expect((screen.getByLabelText('URL') as HTMLInputElement).value).toBe('/o1/p1/documents/register');

	await dialog.rerender({ open: false });
	state.page.url = new URL('http://app.test/o1/p1/mail/inbox');
	sendJson.mockResolvedValue({ ok: true, status: 200, reply: { success: true, data: [] } });
	await dialog.rerender({ open: true });
	expect(await screen.findByText('No favorites yet')).toBeTruthy();
	expect(sendJson).toHaveBeenCalledTimes(2);
	await waitFor(() => expect((screen.getByLabelText('URL') as HTMLInputElement).value).toBe('/o1/p1/mail/inbox'));
});
