// The switcher is a plain button until first used; the first click must open the real list.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, expect, it, vi } from 'vitest';
import CrumbSwitcher from './CrumbSwitcher.svelte';

const goto = vi.hoisted(() => vi.fn());
vi.mock('$app/navigation', () => ({ goto }));

afterEach(cleanup);

it('opens its list on the first click and goes where the chosen item points', async () => {
	render(CrumbSwitcher, {
		placeholder: 'Search projects...',
		emptyText: 'No projects found.',
		items: [
			{ id: 'p1', label: 'Riverside Tower', href: '/o1/p1' },
			{ id: 'p2', label: 'Northgate Depot', href: '/o1/p2' }
		]
	});
	expect(screen.queryByText('Northgate Depot')).toBeNull();
	await fireEvent.click(screen.getByRole('button', { name: 'Search projects...' }));
	const item = await screen.findByText('Northgate Depot');
	expect(screen.getByPlaceholderText('Search projects...')).toBeTruthy();
	await fireEvent.click(item);
	await waitFor(() => expect(goto).toHaveBeenCalledWith('/o1/p2'));
});
