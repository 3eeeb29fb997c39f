// "Create Organisation" in the switcher runs the creation wizard in a dialog over the current
// page; finishing loads the new organisation's settings in full.
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { projectsStore } from './projects-store.svelte';
import SidebarSwitcher from './SidebarSwitcher.svelte';

const goto = vi.hoisted(() => vi.fn());
vi.mock('$app/navigation', () => ({ goto }));

const sendJson = vi.hoisted(() => vi.fn());
vi.mock('$lib/foundation/api', async (original) => ({ ...(await original<object>()), sendJson }));

const assign = vi.fn();

beforeEach(() => {
	sendJson.mockImplementation(async (method: string, path: string) => {
		if (path.startsWith('/api/organisations/search')) return { ok: true, status: 200, reply: { success: true, organisations: [] } };
		if (method === 'POST' && path === '/api/organisations') return { ok: true, status: 200, reply: { success: true, data: { id: 'org-new' } } };
		return { ok: false, status: 404, reply: { success: false } };
	});
	vi.stubGlobal('location', { ...window.location, assign });
	vi.spyOn(projectsStore, 'refresh').mockResolvedValue();
});

afterEach(() => {
	cleanup();
	vi.unstubAllGlobals();
	vi.restoreAllMocks();
	vi.clearAllMocks();
});

async function chooseCreate() {
	render(SidebarSwitcher, { label: 'Riverside Tower' });
	await fireEvent.click(screen.getByTestId('switcher'));
	await fireEvent.click(await screen.findByText('Create Organisation'));
}

it('opens the organisation wizard in a dialog rather than leaving the page', { timeout: 20_000 }, async () => {
	await chooseCreate();
	const dialog = await screen.findByRole('dialog');
	expect(within(dialog).getByText('Create Organisation | Step 1 of 5')).toBeTruthy();
	expect(within(dialog).getByLabelText('Organisation name')).toBeTruthy();
	expect(goto).not.toHaveBeenCalled();

	// Cancel closes the dialog and stays where the user was.
	await fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
	await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
	expect(assign).not.toHaveBeenCalled();
});

it('loads the new organisation’s settings in full once the wizard finishes', { timeout: 20_000 }, async () => {
	await chooseCreate();
	const dialog = await screen.findByRole('dialog');
	await fireEvent.input(within(dialog).getByLabelText('Organisation name'), { target: { value: 'Tern Surveying' } });
	await fireEvent.click(within(dialog).getByRole('button', { name: 'Continue' }));
	const confirm = await screen.findByRole('alertdialog');
	await fireEvent.click(within(confirm).getByRole('button', { name: 'Create' }));
	await waitFor(() => expect(screen.getByText('Create Organisation | Step 2 of 5')).toBeTruthy());
	expect(sendJson).toHaveBeenCalledWith('POST', '/api/organisations', expect.objectContaining({ name: 'Tern Surveying', accountType: 'guest' }));

	for (const step of [3, 4, 5]) {
		await fireEvent.click(screen.getByRole('button', { name: 'Skip' }));
		await waitFor(() => expect(screen.getByText(`Create Organisation | Step ${step} of 5`)).toBeTruthy());
	}
	await fireEvent.click(screen.getByRole('button', { name: 'Finish' }));
	expect(assign).toHaveBeenCalledWith('/org-new/settings');
	await waitFor(() => expect(screen.queryByText('Organisation Created!')).toBeNull());
});
