import { cleanup, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import FilePreview from './FilePreview.svelte';
import TransferProgressBar from './TransferProgressBar.svelte';

const apiFetch = vi.hoisted(() => vi.fn<(url: string, init?: RequestInit) => Promise<Response>>());
vi.mock('$lib/foundation/api', async (original) => ({
	...(await original<typeof import('$lib/foundation/api')>()),
	apiFetch
}));

describe('TransferProgressBar', () => {
	afterEach(cleanup);

	test.each([
		[-1, 1500, 'indeterminate', null, '100%', false],
		[42.4, 1536, 'determinate', '42', '42.4%', true],
		[0, undefined, 'determinate', '0', '0%', false]
	])('progress %d, speed %s', (progress, speed, state, valueNow, width, showsSpeed) => {
		render(TransferProgressBar, { progress, speed });
		const bar = screen.getByRole('progressbar');
		expect(bar.dataset.state).toBe(state);
		expect(bar.getAttribute('aria-valuenow')).toBe(valueNow);
		expect((bar.firstElementChild as HTMLElement).style.width).toBe(width);
		expect(screen.queryByText('1.5 KB/s') !== null).toBe(showsSpeed);
	});
});

describe('FilePreview', () => {
	beforeEach(() => {
		vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:preview-1');
		vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
		vi.spyOn(console, 'error').mockImplementation(() => {});
	});
	afterEach(() => {
		cleanup();
		delete window.__OSTREL_INTERNALS__;
		vi.restoreAllMocks();
		apiFetch.mockReset();
	});

	test('in the browser the element points at the backend path', () => {
		render(FilePreview, { path: '/api/files/storage/k?preview=true', kind: 'image', title: 'Site photo' });
		expect(screen.getByAltText('Site photo').getAttribute('src')).toBe('/api/files/storage/k?preview=true');
		expect(apiFetch).not.toHaveBeenCalled();
	});

	test('on the desktop it shows fetched bytes and releases them when the view closes', async () => {
		window.__OSTREL_INTERNALS__ = {};
		apiFetch.mockResolvedValue(new Response('%PDF'));
		const view = render(FilePreview, { path: '/api/files/storage/k?preview=true', kind: 'frame', title: 'Plan' });
		await waitFor(() => expect(screen.getByTitle('Plan').getAttribute('src')).toBe('blob:preview-1'));
		view.unmount();
		expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:preview-1');
	});

	test('on the desktop a failed fetch shows the error instead of spinning', async () => {
		window.__OSTREL_INTERNALS__ = {};
		apiFetch.mockRejectedValue(new Error('url not allowed on the configured scope'));
		render(FilePreview, { path: '/x', kind: 'frame', title: 'Plan' });
		expect(await screen.findByRole('alert')).toHaveProperty('textContent', expect.stringContaining('Failed to load preview'));
		expect(screen.queryByLabelText('Loading preview')).toBeNull();
	});
});
