// A file without an inline preview is offered for download. The download must go through the
// download helper: on the desktop a plain link to the API path opens the app at that path.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

const downloadFile = vi.hoisted(() => vi.fn());
const toastError = vi.hoisted(() => vi.fn());
vi.mock('$lib/foundation/api', async (original) => ({ ...(await original<object>()), downloadFile }));
vi.mock('$lib/foundation/toast', () => ({ toast: { error: toastError } }));

import PreviewDialog from './PreviewDialog.svelte';

afterEach(() => {
	cleanup();
	vi.clearAllMocks();
});

describe('preview dialog download', () => {
	it.each([
		{ outcome: 'saved', result: () => Promise.resolve(), toast: [] },
		{ outcome: 'refused', result: () => Promise.reject(new Error('Download failed: 403')), toast: ['Download failed: 403'] }
	])('hands the file to the download helper ($outcome)', async ({ result, toast }) => {
		downloadFile.mockImplementation(result);
		render(PreviewDialog, { open: true, documentId: 'doc 7', fileName: 'site plan.dwg' });
		await fireEvent.click(await screen.findByRole('button', { name: 'Download' }));
		expect(downloadFile).toHaveBeenCalledExactlyOnceWith('/api/documents/doc%207/download', 'site plan.dwg');
		await waitFor(() => expect(toastError.mock.calls.map((c) => c[0])).toEqual(toast));
	});
});

describe('preview dialog tabs', () => {
	it.each([
		{ fileName: 'A-101.pdf', allowMarkup: true, tabs: ['Preview', 'Annotate'] },
		{ fileName: 'A-101.pdf', allowMarkup: false, tabs: [] },
		{ fileName: 'photo.png', allowMarkup: true, tabs: [] }
	])('$fileName with markup $allowMarkup offers $tabs', async ({ fileName, allowMarkup, tabs }) => {
		render(PreviewDialog, { open: true, documentId: 'd1', fileName, allowMarkup });
		await screen.findByRole('dialog');
		expect(screen.queryAllByRole('tab').map((tab) => tab.textContent)).toEqual(tabs);
	});

	it('shows the PDF inline, with markup off, until "Annotate" is chosen', async () => {
		render(PreviewDialog, { open: true, documentId: 'd1', fileName: 'A-101.pdf', allowMarkup: true });
		const frame = await screen.findByTitle('A-101.pdf');
		expect(frame.getAttribute('src')).toBe('/api/documents/d1/download?preview=true');
		await fireEvent.click(screen.getByRole('tab', { name: 'Annotate' }));
		expect(screen.getByRole('tab', { name: 'Annotate' }).getAttribute('aria-selected')).toBe('true');
	});

	it('without a file says so', async () => {
		render(PreviewDialog, { open: true, documentId: null, fileName: '' });
		expect(await screen.findByText('No document selected')).toBeTruthy();
	});
});
