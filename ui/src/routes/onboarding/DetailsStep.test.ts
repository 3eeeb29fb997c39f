import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { JsonResult } from '$lib/foundation/api';
import DetailsStep from './DetailsStep.svelte';

const sendJson = vi.hoisted(() => vi.fn<(method: string, path: string, body?: unknown) => Promise<JsonResult>>());
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('$lib/foundation/api', async (original) => ({ ...(await original<typeof import('$lib/foundation/api')>()), sendJson }));
vi.mock('$lib/foundation/toast', () => ({ toast }));

const PATH = '/api/settings/account/profile/avatar';

function choosePhoto(type = 'image/png') {
	const input = screen.getByLabelText('Profile photo') as HTMLInputElement;
	const file = new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], 'me.png', { type });
	Object.defineProperty(input, 'files', { value: [file], configurable: true });
	return fireEvent.change(input);
}

describe('onboarding profile photo', () => {
	beforeEach(() => {
		vi.spyOn(console, 'error').mockImplementation(() => {});
		vi.spyOn(Date, 'now').mockReturnValue(1700000000000);
	});
	afterEach(() => {
		cleanup();
		vi.restoreAllMocks();
		sendJson.mockReset();
		toast.success.mockReset();
		toast.error.mockReset();
	});

	test('a chosen photo is sent as avatar.<ext> and shown with a cache-defeating time', async () => {
		sendJson.mockResolvedValue({ ok: true, status: 200, reply: { success: true, avatarUrl: '/api/avatars/u/o/avatar.webp' } });
		render(DetailsStep, { jobTitle: '', phoneNumber: '', avatarUrl: null });
		await choosePhoto('image/webp');
		await waitFor(() => expect(toast.success).toHaveBeenCalledWith('Profile photo updated'));
		const [method, path, body] = sendJson.mock.calls[0];
		expect([method, path]).toEqual(['POST', PATH]);
		expect(((body as FormData).get('file') as File).name).toBe('avatar.webp');
		expect(screen.getByAltText('Profile').getAttribute('src')).toBe('/api/avatars/u/o/avatar.webp?t=1700000000000');
	});

	test.each([
		['the reply error', { ok: false, status: 415, reply: { success: false, error: 'Profile photos must be PNG, WebP or JPEG images' } }, 'Profile photos must be PNG, WebP or JPEG images'],
		['the reply message', { ok: false, status: 413, reply: { success: false, message: 'Too big' } }, 'Too big'],
		['the fallback when the reply says nothing', { ok: false, status: 500, reply: {} }, 'Failed to upload profile photo'],
		['the fallback on a network error', new Error('offline'), 'Failed to upload profile photo']
	])('a failed upload shows %s and keeps the screen as it was', async (_, outcome, text) => {
		if (outcome instanceof Error) sendJson.mockRejectedValue(outcome);
		else sendJson.mockResolvedValue(outcome);
		render(DetailsStep, { jobTitle: '', phoneNumber: '', avatarUrl: null });
		await choosePhoto();
		await waitFor(() => expect(toast.error).toHaveBeenCalledWith(text));
		expect(screen.queryByAltText('Profile')).toBeNull();
		expect(toast.success).not.toHaveBeenCalled();
	});

	test.each([
		['succeeds', { ok: true, status: 200, reply: { success: true } }, null, 'Profile photo removed'],
		['is refused', { ok: false, status: 500, reply: { success: false, error: 'Database unavailable' } }, 'Database unavailable', null]
	])('removing the photo %s', async (_, outcome, errorText, successText) => {
		sendJson.mockResolvedValue(outcome);
		render(DetailsStep, { jobTitle: '', phoneNumber: '', avatarUrl: '/api/avatars/u/o/avatar.png' });
		await fireEvent.click(screen.getByRole('button', { name: 'Remove' }));
		await waitFor(() => expect(sendJson).toHaveBeenCalledWith('DELETE', PATH));
		if (successText) {
			await waitFor(() => expect(toast.success).toHaveBeenCalledWith(successText));
			expect(screen.queryByAltText('Profile')).toBeNull();
		} else {
			await waitFor(() => expect(toast.error).toHaveBeenCalledWith(errorText));
			expect(screen.getByAltText('Profile')).toBeTruthy();
		}
	});
});
