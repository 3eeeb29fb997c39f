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
