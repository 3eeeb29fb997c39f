import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ConfirmDialog from './ConfirmDialog.svelte';

afterEach(cleanup);

describe('ConfirmDialog', () => {
	it('asks the default question and runs the action on confirm', async () => {
		const onConfirm = vi.fn();
		render(ConfirmDialog, {
			open: true,
			description: 'This will delete 2 rows.',
			confirmLabel: 'Delete',
			destructive: true,
			onConfirm
		});
		expect(await screen.findByText('Are you absolutely sure?')).toBeTruthy();
		expect(screen.getByText('This will delete 2 rows.')).toBeTruthy();
		await fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
		expect(onConfirm).toHaveBeenCalledOnce();
		await waitFor(() => expect(screen.queryByText('Are you absolutely sure?')).toBeNull());
	});

	it('keeps the dialog open and disabled while an asynchronous action runs', async () => {
		let finish: () => void = () => {};
		const onConfirm = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
		render(ConfirmDialog, { open: true, busyLabel: 'Deleting...', onConfirm });
		await fireEvent.click(await screen.findByRole('button', { name: 'Continue' }));
		const busy = await screen.findByRole('button', { name: 'Deleting...' });
		expect((busy as HTMLButtonElement).disabled).toBe(true);
		await fireEvent.click(busy);
		expect(onConfirm).toHaveBeenCalledOnce();
		finish();
		await waitFor(() => expect(screen.queryByText('Are you absolutely sure?')).toBeNull());
	});

	it('cancels without running the action', async () => {
		const onConfirm = vi.fn();
		const onCancel = vi.fn();
		render(ConfirmDialog, { open: true, onConfirm, onCancel });
		await fireEvent.click(await screen.findByRole('button', { name: 'Cancel' }));
		await waitFor(() => expect(screen.queryByText('Are you absolutely sure?')).toBeNull());
		expect(onConfirm).not.toHaveBeenCalled();
		expect(onCancel).toHaveBeenCalledOnce();
	});
});
