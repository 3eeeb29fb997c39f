// The renderer on the desktop: bytes come through the shell, a failed fetch can be tried again,
// and object URLs are released when the shown document changes.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import DocumentRenderer from './DocumentRenderer.svelte';

const apiFetch = vi.hoisted(() => vi.fn<(url: string, init?: RequestInit) => Promise<Response>>());
vi.mock('$lib/foundation/api', async (original) => ({
	...(await original<typeof import('$lib/foundation/api')>()),
	apiFetch
}));

describe('DocumentRenderer on the desktop', () => {
	let urls = 0;
	beforeEach(() => {
		window.__OSTREL_INTERNALS__ = {};
		urls = 0;
		vi.spyOn(URL, 'createObjectURL').mockImplementation(() => `blob:u${++urls}`);
		vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
		vi.spyOn(console, 'error').mockImplementation(() => {});
	});
	afterEach(() => {
		cleanup();
		delete window.__OSTREL_INTERNALS__;
		vi.restoreAllMocks();
		apiFetch.mockReset();
	});

	test('a failed fetch offers "Try Again", which loads the image', async () => {
		apiFetch.mockRejectedValueOnce(new Error('offline')).mockResolvedValue(new Response('png'));
		render(DocumentRenderer, { document: { id: 'd1', fileName: 'site.png' } });
		const alert = await screen.findByRole('alert');
		expect(screen.queryByLabelText('Loading preview')).toBeNull();
		await fireEvent.click(screen.getByRole('button', { name: 'Try Again' }));
		await waitFor(() => expect(screen.getByAltText('site.png').getAttribute('src')).toBe('blob:u1'));
		expect(alert.isConnected).toBe(false);
		expect(apiFetch).toHaveBeenLastCalledWith('/api/documents/d1/download?preview=true', expect.anything());
	});

	test('changing the document releases the old object URL', async () => {
		apiFetch.mockImplementation(() => Promise.resolve(new Response('png')));
		const view = render(DocumentRenderer, { document: { id: 'd1', fileName: 'a.png' } });
		await waitFor(() => expect(screen.getByAltText('a.png').getAttribute('src')).toBe('blob:u1'));
		await view.rerender({ document: { id: 'd2', fileName: 'b.png' } });
		await waitFor(() => expect(screen.getByAltText('b.png').getAttribute('src')).toBe('blob:u2'));
		expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:u1');
		view.unmount();
		expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:u2');
	});

	test('a spreadsheet that cannot be fetched offers "Try Again"', async () => {
		apiFetch.mockResolvedValueOnce(new Response('', { status: 500 })).mockResolvedValue(new Response('Code,Name\nA1,Slab\n'));
		render(DocumentRenderer, { document: { id: 'd3', fileName: 'costs.csv' } });
		await fireEvent.click(await screen.findByRole('button', { name: 'Try Again' }));
		expect(await screen.findByText('Slab')).toBeTruthy();
		expect(screen.getByRole('columnheader', { name: 'Name' })).toBeTruthy();
	});
});
