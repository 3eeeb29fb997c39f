import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, expect, it, vi } from 'vitest';
import UpdateDialog from './UpdateDialog.svelte';
import { Updater, type UpdateInfo } from './updater.svelte';

afterEach(cleanup);

const offer: UpdateInfo = { version: '0.3.0', currentVersion: '0.2.2', date: '', body: 'Faster registers', rawJson: {} };

/** An updater whose shell calls are scripted: the dialog is what is under test. */
function scripted(found: UpdateInfo | null) {
	const updater = new Updater();
	updater.check = vi.fn(async () => {
		updater.update = found;
		updater.status = found ? { kind: 'available', version: found.version, body: found.body, currentVersion: found.currentVersion } : { kind: 'idle' };
	});
	updater.downloadAndInstall = vi.fn(async () => undefined);
	updater.restart = vi.fn(async () => undefined);
	return updater;
}

it('offers the update after the delay; Later closes it for good', async () => {
	vi.useFakeTimers();
	const updater = scripted(offer);
	render(UpdateDialog, { updater });
	await vi.advanceTimersByTimeAsync(9_900);
	expect(updater.check).not.toHaveBeenCalled();
	await vi.advanceTimersByTimeAsync(200);
	vi.useRealTimers();
	expect(updater.check).toHaveBeenCalledTimes(1);
	await screen.findByText('Update Available');
	const description = document.querySelector('[data-update-dialog]')!.textContent!.replace(/\s+/g, ' ');
	expect(description).toContain('A new version of Ostrel is available: v0.3.0 (current: v0.2.2)');
	expect(screen.getByText('v0.3.0').tagName).toBe('STRONG');
	expect(screen.getByText('Faster registers')).toBeTruthy();

	await fireEvent.click(screen.getByRole('button', { name: 'Later' }));
	await waitFor(() => expect(screen.queryByText('Update Available')).toBeNull());
	expect(updater.status.kind).toBe('available');
	expect(updater.check).toHaveBeenCalledTimes(1);
});

it('shows nothing when there is no update', async () => {
	const updater = scripted(null);
	render(UpdateDialog, { updater, checkDelayMs: 0 });
	await waitFor(() => expect(updater.check).toHaveBeenCalled());
	expect(document.querySelector('[data-update-dialog]')).toBeNull();
});

it('follows the status through download, ready and error with their texts and buttons', async () => {
	const updater = scripted({ ...offer, body: '' });
	render(UpdateDialog, { updater, checkDelayMs: 0 });
	await screen.findByText('Update Available');
	expect(document.querySelector('[data-update-notes]')).toBeNull();
	await fireEvent.click(screen.getByRole('button', { name: 'Update & Restart' }));
	expect(updater.downloadAndInstall).toHaveBeenCalledTimes(1);

	updater.status = { kind: 'downloading', progress: 335, total: 1000 };
	await screen.findByText('Downloading Update...');
	expect(screen.getByText('Downloading update... 34%')).toBeTruthy();
	expect(screen.getByText('Please wait...')).toBeTruthy();
	expect((screen.getByRole('progressbar') as HTMLProgressElement).value).toBe(34);
	expect(screen.queryAllByRole('button')).toEqual([]);
	// Escape does not hide a download in progress.
	await fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
	expect(screen.getByText('Downloading Update...')).toBeTruthy();

	updater.status = { kind: 'downloading', progress: 5000, total: 0 };
	await screen.findByText('Downloading update... 0%');

	updater.status = { kind: 'error', message: 'Update refused: the package was signed with another key' };
	await screen.findByText('Update Error');
	expect(screen.getByText('Update refused: the package was signed with another key').className).toContain('text-red');
	await fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
	expect(updater.downloadAndInstall).toHaveBeenCalledTimes(2);

	updater.status = { kind: 'ready' };
	await screen.findByText('Update Ready');
	expect(
		screen.getByText('The update has been downloaded and is ready to install. Ostrel will restart to apply the update.')
	).toBeTruthy();
	await fireEvent.click(screen.getByRole('button', { name: 'Restart Now' }));
	expect(updater.restart).toHaveBeenCalledTimes(1);
});

it('closes the error with Close', async () => {
	const updater = scripted(offer);
	render(UpdateDialog, { updater, checkDelayMs: 0 });
	await screen.findByText('Update Available');
	updater.status = { kind: 'error', message: 'Download failed' };
	await fireEvent.click(await screen.findByRole('button', { name: 'Close' }));
	await waitFor(() => expect(screen.queryByText('Update Error')).toBeNull());
});
