// The status and response dialogs as the inbox and the mail page use them: what they send,
// what they say, and what they report back.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const sendJson = vi.hoisted(() => vi.fn());
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('$lib/foundation/api', async (original) => ({ ...(await original<object>()), sendJson }));
vi.mock('$lib/foundation/toast', () => ({ toast }));

import ResponseDialog from './ResponseDialog.svelte';
import StatusDialog from './StatusDialog.svelte';

const scope = { organisationId: 'o1', projectId: 'p1' };
const statuses = [
	{ id: 's1', name: 'Open', description: 'Awaiting reply' },
	{ id: 's2', name: 'Closed' }
];

afterEach(cleanup);
beforeEach(() => {
	sendJson.mockReset();
	toast.success.mockReset();
	toast.error.mockReset();
});

describe('StatusDialog', { timeout: 20_000 }, () => {
	it('patches every selected mail at once and counts them in the toast', async () => {
		sendJson.mockResolvedValue({ ok: true, status: 200, reply: {} });
		const onChanged = vi.fn();
		render(StatusDialog, { open: true, scope, mailIds: ['m1', 'm2', 'm3'], statuses, onChanged });
		expect(screen.getByText('Select a new status for the selected mail items.')).toBeTruthy();
		expect(screen.queryByRole('button', { name: 'History' })).toBeNull();
		expect((screen.getByRole('button', { name: 'Remove Status' }) as HTMLButtonElement).disabled).toBe(true);
		const save = screen.getByRole('button', { name: 'Save changes' }) as HTMLButtonElement;
		expect(save.disabled).toBe(true);

		await fireEvent.click(screen.getByRole('option', { name: /Closed/ }));
		await fireEvent.click(save);
		await waitFor(() => expect(onChanged).toHaveBeenCalledWith(statuses[1]));
		expect(sendJson.mock.calls.map((call) => call.slice(0, 3))).toEqual([
			['PATCH', '/o1/p1/mail/m1', { status: 's2' }],
			['PATCH', '/o1/p1/mail/m2', { status: 's2' }],
			['PATCH', '/o1/p1/mail/m3', { status: 's2' }]
		]);
		expect(toast.success).toHaveBeenCalledWith('Successfully updated status for 3 mail items');
	});

	it('reports a failure and changes nothing on screen when any mail is refused', async () => {
		sendJson.mockResolvedValueOnce({ ok: true, status: 200, reply: {} }).mockResolvedValueOnce({ ok: false, status: 403, reply: {} });
		const onChanged = vi.fn();
		render(StatusDialog, { open: true, scope, mailIds: ['m1', 'm2'], statuses, currentStatusId: null, onChanged });
		await fireEvent.click(screen.getByRole('option', { name: /Open/ }));
		await fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
		await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Failed to update status'));
		expect(onChanged).not.toHaveBeenCalled();
	});

	it('removes the one mail status with null', async () => {
		sendJson.mockResolvedValue({ ok: true, status: 200, reply: {} });
		const onChanged = vi.fn();
		render(StatusDialog, { open: true, scope, mailIds: ['m1'], statuses, currentStatusId: 's1', onChanged, onHistory: vi.fn() });
		expect(screen.getByText('Select a new status for this mail item.')).toBeTruthy();
		expect(screen.getByRole('button', { name: 'History' })).toBeTruthy();
		await fireEvent.click(screen.getByRole('button', { name: 'Remove Status' }));
		await waitFor(() => expect(onChanged).toHaveBeenCalledWith(null));
		expect(sendJson).toHaveBeenCalledWith('PATCH', '/o1/p1/mail/m1', { status: null });
		expect(toast.success).toHaveBeenCalledWith('Status removed successfully');
	});
});

describe('ResponseDialog', { timeout: 20_000 }, () => {
	it('sends the stored due day back as midnight UTC of that same day', async () => {
		sendJson.mockResolvedValue({ ok: true, status: 200, reply: {} });
		const onChanged = vi.fn();
		render(ResponseDialog, {
			open: true,
			scope,
			mailId: 'm1',
			responses: [{ id: 'r1', name: 'Approved' }],
			current: { id: 'r1', name: 'Approved' },
			currentDate: '2025-03-05T00:00:00.000Z',
			onChanged
		});
		await fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
		await waitFor(() => expect(onChanged).toHaveBeenCalledWith({ id: 'r1', name: 'Approved' }, '2025-03-05T00:00:00.000Z'));
		expect(sendJson).toHaveBeenCalledWith('PATCH', '/o1/p1/mail/m1', { response: 'r1', responseDate: '2025-03-05T00:00:00.000Z' });
		expect(toast.success).toHaveBeenCalledWith('Response updated successfully');
	});

	it('clears both, and cannot save or clear what is not there', async () => {
		sendJson.mockResolvedValue({ ok: false, status: 500, reply: {} });
		render(ResponseDialog, { open: true, scope, mailId: 'm1', responses: [{ id: 'r1', name: 'Approved' }], current: null, currentDate: null, onChanged: vi.fn() });
		expect((screen.getByRole('button', { name: 'Save changes' }) as HTMLButtonElement).disabled).toBe(true);
		expect((screen.getByRole('button', { name: 'Clear Response' }) as HTMLButtonElement).disabled).toBe(true);
		await fireEvent.click(screen.getByRole('option', { name: /Approved/ }));
		await fireEvent.click(screen.getByRole('button', { name: 'Save changes' }));
		await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Failed to update response'));
		expect(sendJson).toHaveBeenCalledWith('PATCH', '/o1/p1/mail/m1', { response: 'r1', responseDate: null });
	});
});
