import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import DatePicker from './DatePicker.svelte';

afterEach(() => {
	cleanup();
	vi.useRealTimers();
});

beforeEach(() => {
	// Only the clock's date moves; timers stay real for the popover.
	vi.useFakeTimers({ toFake: ['Date'] });
	vi.setSystemTime(new Date(2026, 2, 12, 23, 30));
});

const trigger = (label: string) => screen.getByRole('button', { name: label });

async function openPicker(label: string) {
	await fireEvent.click(trigger(label));
	return screen.findByRole('dialog', { name: label });
}

// Each case draws a popover with a month of days; on a busy machine that outlasts the default limit.
describe('DatePicker', { timeout: 30_000 }, () => {
	it.each([
		['Today', '2026-03-12', 'Mar 12, 2026'],
		['Tomorrow', '2026-03-13', 'Mar 13, 2026'],
		['In 7 days', '2026-03-19', 'Mar 19, 2026'],
		['In 30 days', '2026-04-11', 'Apr 11, 2026'],
		['In 90 days', '2026-06-10', 'Jun 10, 2026']
	])('the preset "%s" chooses %s', async (preset, day, shown) => {
		const onchange = vi.fn();
		render(DatePicker, { id: 'due', label: 'Due Date', value: null, onchange });
		expect(trigger('Due Date').textContent).toContain('Pick a date');
		const popup = await openPicker('Due Date');
		await fireEvent.click(within(popup).getByRole('button', { name: preset }));
		expect(onchange).toHaveBeenCalledWith(day);
		await waitFor(() => expect(trigger('Due Date').textContent).toContain(shown));
		await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
	});

	it('opens on the stored day, takes a day from the calendar, and clears', async () => {
		const onchange = vi.fn();
		render(DatePicker, { id: 'rev', label: 'Revision Date', value: '2025-11-30', onchange });
		expect(trigger('Revision Date').textContent).toContain('Nov 30, 2025');
		let popup = await openPicker('Revision Date');
		expect(within(popup).getByText('November 2025')).toBeTruthy();
		const selected = popup.querySelector('[data-selected]');
		expect(selected?.textContent?.trim()).toBe('30');

		const third = [...popup.querySelectorAll<HTMLElement>('[data-bits-day]')].find((day) => day.textContent?.trim() === '3' && !day.hasAttribute('data-outside-month'));
		await fireEvent.click(third!);
		await waitFor(() => expect(onchange).toHaveBeenLastCalledWith('2025-11-03'));

		popup = await openPicker('Revision Date');
		await fireEvent.click(within(popup).getByRole('button', { name: 'Clear' }));
		expect(onchange).toHaveBeenLastCalledWith(null);
		await waitFor(() => expect(trigger('Revision Date').textContent).toContain('Pick a date'));
	});

	it('offers no presets when asked not to', async () => {
		render(DatePicker, { id: 'from', label: 'Start date', value: null, presets: false });
		const popup = await openPicker('Start date');
		expect(within(popup).queryByRole('button', { name: 'Today' })).toBeNull();
	});
});
