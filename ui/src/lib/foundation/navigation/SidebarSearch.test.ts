// The Ctrl+K search: results from the backend, where choosing one goes, and a fresh box on reopening.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import SidebarSearch from './SidebarSearch.svelte';

const goto = vi.hoisted(() => vi.fn());
const sendJson = vi.hoisted(() => vi.fn());
vi.mock('$app/navigation', () => ({ goto }));
vi.mock('../api', () => ({ sendJson }));

beforeEach(() => {
	localStorage.clear();
	sendJson.mockResolvedValue({
		ok: true,
		status: 200,
		reply: {
			success: true,
			results: {
				documents: [{ title: 'North Elevation', subtitle: 'A-201 · Rev 1', category: 'documents', url: '/documents/d1' }],
				admin: [{ title: 'Northgate Depot', subtitle: 'Project', category: 'admin', url: '/o1/p2/dashboard', absolute: true }]
			}
		}
	});
});
afterEach(() => {
	cleanup();
	vi.clearAllMocks();
});

async function openBox() {
	await fireEvent.click(screen.getByRole('button', { name: 'Search (⌘K)' }));
	return (await screen.findByPlaceholderText('Search across all features...')) as HTMLInputElement;
}

async function searchFor(text: string) {
	await fireEvent.input(await openBox(), { target: { value: text } });
}

it.each([
	['North Elevation', '/o1/p1/documents/d1'],
	['Northgate Depot', '/o1/p2/dashboard']
])('choosing %s goes to %s', async (title, address) => {
	render(SidebarSearch, { organisationId: 'o1', projectId: 'p1' });
	await searchFor('north');
	await fireEvent.click(await screen.findByText(title, {}, { timeout: 2000 }));
	await waitFor(() => expect(goto).toHaveBeenCalledWith(address));
	expect(sendJson).toHaveBeenCalledWith('GET', '/api/search?q=north&organisationId=o1&projectId=p1');
});

it('opens again on an empty box with the recent searches, not the old results', async () => {
	render(SidebarSearch, { organisationId: 'o1', projectId: 'p1' });
	await searchFor('north');
	await fireEvent.click(await screen.findByText('North Elevation', {}, { timeout: 2000 }));
	await waitFor(() => expect(screen.queryByPlaceholderText('Search across all features...')).toBeNull());
	const box = await openBox();
	expect(box.value).toBe('');
	expect(await screen.findByText('Recent Searches')).toBeTruthy();
	expect(screen.getByText('north')).toBeTruthy();
	expect(screen.queryByText('North Elevation')).toBeNull();
});
