import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import OptionSelect from './OptionSelect.svelte';

afterEach(cleanup);

const statuses = [
	{ id: 's1', name: 'For Review', level: 'organisation' },
	{ id: 's2', name: 'Approved', level: 'project' },
	{ id: 's3', name: 'Superseded', level: null }
];

const badges = (root: ParentNode) => [...root.querySelectorAll('[data-level-badge]')].map((badge) => badge.textContent);

async function open(trigger: HTMLElement) {
	trigger.focus();
	await fireEvent.keyDown(trigger, { key: 'ArrowDown' });
	return screen.findByRole('listbox');
}

async function press(target: HTMLElement, ...keys: string[]) {
	for (const key of keys) await fireEvent.keyDown(target, { key });
}

const highlighted = () => document.querySelector('[data-highlighted]')?.textContent?.replace(/\s+/g, ' ').trim();

describe('OptionSelect', () => {
	it('shows the chosen entry with its level badge, and every entry with its own', async () => {
		render(OptionSelect, { id: 'status', label: 'Status', value: 's1', options: statuses });
		const trigger = screen.getByLabelText('Status');
		expect(trigger.textContent).toContain('For Review');
		expect(badges(trigger)).toEqual(['Org']);

		const list = await open(trigger);
		const entries = screen.getAllByRole('option');
		expect(entries.map((entry) => entry.textContent?.replace(/\s+/g, ' ').trim())).toEqual(['Select status', 'For Review Org', 'Approved Project', 'Superseded Project']);
		expect(badges(list)).toEqual(['Org', 'Project', 'Project']);
	});

	it('draws no badge for lists without levels', async () => {
		render(OptionSelect, { id: 'org', label: 'Author Organisation', value: 'o1', options: [{ id: 'o1', name: 'Acme' }], showLevel: false });
		const trigger = screen.getByLabelText('Author Organisation');
		expect(badges(trigger)).toEqual([]);
		await open(trigger);
		expect(badges(document.body)).toEqual([]);
	});

	it('chooses by keyboard, reports the change, and clears through the empty entry', async () => {
		const onchange = vi.fn();
		render(OptionSelect, { id: 'status', label: 'Status', value: null, options: statuses, onchange });
		const trigger = screen.getByLabelText('Status');
		expect(trigger.textContent).toContain('Select status');

		// Focus stays on the trigger; the highlight starts on the chosen entry (here the empty one).
		await open(trigger);
		await press(trigger, 'ArrowDown', 'ArrowDown', 'Enter');
		await waitFor(() => expect(onchange).toHaveBeenLastCalledWith('s2'));
		await waitFor(() => expect(trigger.textContent).toContain('Approved'));
		expect(badges(trigger)).toEqual(['Project']);

		await open(trigger);
		await waitFor(() => expect(highlighted()).toContain('Approved'));
		await press(trigger, 'ArrowUp', 'ArrowUp');
		expect(highlighted()).toBe('Select status');
		await press(trigger, 'Enter');
		await waitFor(() => expect(onchange).toHaveBeenLastCalledWith(null));
		expect(trigger.textContent).toContain('Select status');
		expect(onchange).toHaveBeenCalledTimes(2);
	});
});
