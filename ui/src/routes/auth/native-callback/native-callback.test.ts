// The system browser's last page of a native sign-in: it opens the app at once and offers a way
// on after two seconds.
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';

const state = vi.hoisted(() => ({ page: { url: new URL('http://app.test/auth/native-callback') } }));
vi.mock('$app/state', () => state);

import NativeCallback from './+page.svelte';

let assign: ReturnType<typeof vi.fn<(url: string | URL) => void>>;

beforeEach(() => {
	vi.useFakeTimers();
	assign = vi.fn<(url: string | URL) => void>();
	vi.spyOn(window.location, 'assign').mockImplementation(assign);
});

afterEach(() => {
	cleanup();
	vi.useRealTimers();
	vi.restoreAllMocks();
});

test('hands over at once, then after two seconds offers the app again or the browser', async () => {
	state.page.url = new URL('http://app.test/auth/native-callback?token=tk_1&returnTo=%2Fo1%2Fp1%3Fx%3D1&platform=desktop');
	render(NativeCallback);
	const handOff = 'ostrel://oauth-callback?token=tk_1&returnTo=%2Fo1%2Fp1%3Fx%3D1';
	expect(assign.mock.calls).toEqual([[handOff]]);
	expect(screen.getByRole('status').textContent).toContain('Returning to app...');
	expect(document.title).toBe('Returning to app...');

	await vi.advanceTimersByTimeAsync(1900);
	expect(screen.queryByText('Authentication Complete')).toBeNull();
	await vi.advanceTimersByTimeAsync(100);
	expect(screen.getByText('Authentication Complete')).toBeTruthy();
	expect(screen.getByText('Tap the button below to return to the app.')).toBeTruthy();
	expect(screen.queryByRole('status')).toBeNull();

	await fireEvent.click(screen.getByRole('button', { name: 'Open Ostrel App' }));
	await fireEvent.click(screen.getByRole('button', { name: 'Continue in browser' }));
	expect(assign.mock.calls.slice(1)).toEqual([[handOff], ['/o1/p1?x=1']]);
});

test('a hostile return address is neither handed over nor offered to the browser', async () => {
	state.page.url = new URL('http://app.test/auth/native-callback?token=t&returnTo=%2F%2FJavaScript%3Aalert(1)');
	render(NativeCallback);
	expect(assign.mock.calls).toEqual([['ostrel-mobile://oauth-callback?token=t&returnTo=%2F']]);
	await vi.advanceTimersByTimeAsync(2000);
	await fireEvent.click(screen.getByRole('button', { name: 'Continue in browser' }));
	expect(assign.mock.calls.at(-1)).toEqual(['/']);
});
