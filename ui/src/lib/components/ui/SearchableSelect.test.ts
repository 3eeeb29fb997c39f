// The long fixed lists (disciplines, time zones) are chosen by typing, not by scrolling a native
// select: the search narrows the entries, keeps their group headings, and says when none is left.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import DisciplineSelect from '$lib/components/organisations/DisciplineSelect.svelte';
import { TIME_ZONE_GROUPS } from '$lib/components/organisations/project-lists';
import SearchableSelect from './SearchableSelect.svelte';

afterEach(cleanup);

const shown = () => screen.queryAllByRole('option').map((entry) => entry.textContent?.trim());
const headings = () => [...document.querySelectorAll('[data-command-group-heading]')].filter((node) => !node.closest('[hidden]')).map((node) => node.textContent?.trim());

async function search(text: string, placeholder: string) {
	const input = await screen.findByPlaceholderText(placeholder);
	await fireEvent.input(input, { target: { value: text } });
	return input;
}

// Sixty-three entries in a popup are slow to build in happy-dom on a busy machine.
describe('DisciplineSelect', { timeout: 20_000 }, () => {
	it('is a searchable picker grouped by the discipline groups, not a native select', async () => {
		const onchange = vi.fn();
		render(DisciplineSelect, { id: 'discipline', value: '', onchange });
		expect(document.querySelector('select')).toBeNull();
		const trigger = screen.getByLabelText('Primary Discipline');
		expect(trigger.textContent).toContain('Select a discipline');

		await fireEvent.click(trigger);
		await search('engineer', 'Search disciplines...');
		await waitFor(() => expect(shown()).toContain('Acoustic Engineer'));
		expect(shown()).not.toContain('Architect');
		expect(headings()).toEqual(['Engineering']);

		await fireEvent.click(screen.getByRole('option', { name: 'Acoustic Engineer' }));
		expect(onchange).toHaveBeenCalledWith('acoustic_engineer');
		await waitFor(() => expect(screen.queryByPlaceholderText('Search disciplines...')).toBeNull());
		expect(trigger.textContent).toContain('Acoustic Engineer');
	});

	it('says so when nothing matches', async () => {
		render(DisciplineSelect, { id: 'discipline', value: 'architect' });
		await fireEvent.click(screen.getByLabelText('Primary Discipline'));
		await search('zzzz', 'Search disciplines...');
		await waitFor(() => expect(screen.getByText('No discipline found.')).toBeTruthy());
		expect(shown()).toEqual([]);
	});
});

describe('SearchableSelect', () => {
	it('finds a time zone by its label or its zone name and shows its offset', async () => {
		const onchange = vi.fn();
		render(SearchableSelect, {
			id: 'tz',
			label: 'Time zone',
			value: 'UTC',
			groups: TIME_ZONE_GROUPS,
			prompt: 'Select a time zone',
			searchPlaceholder: 'Search time zones...',
			emptyText: 'No time zone found.',
			onchange
		});
		const trigger = screen.getByLabelText('Time zone');
		expect(trigger.textContent).toContain('UTC (Coordinated Universal Time) (+00:00)');

		await fireEvent.click(trigger);
		await search('Australia/Perth', 'Search time zones...');
		await waitFor(() => expect(shown()).toHaveLength(1));
		expect(shown()[0]).toMatch(/\(\+08:00\)$/);
		await fireEvent.click(screen.getAllByRole('option')[0]);
		expect(onchange).toHaveBeenCalledWith('Australia/Perth');
	});

	it('reports nothing when the chosen entry is chosen again', async () => {
		const onchange = vi.fn();
		render(SearchableSelect, {
			id: 'tz',
			label: 'Time zone',
			value: 'UTC',
			groups: TIME_ZONE_GROUPS,
			prompt: 'Select a time zone',
			searchPlaceholder: 'Search time zones...',
			emptyText: 'No time zone found.',
			onchange
		});
		await fireEvent.click(screen.getByLabelText('Time zone'));
		await search('Coordinated', 'Search time zones...');
		await waitFor(() => expect(shown()).toHaveLength(1));
		await fireEvent.click(screen.getAllByRole('option')[0]);
		expect(onchange).not.toHaveBeenCalled();
	});
});
