import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { createRawSnippet } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import BuiltOnFirstUse from './BuiltOnFirstUse.svelte';

afterEach(cleanup);

const face = createRawSnippet(() => ({ render: () => '<span>Group By</span>' }));
const control = createRawSnippet(() => ({ render: () => '<div data-control>menu</div>' }));

describe('a control built on first use', () => {
	it.each([
		['a click', (button: HTMLElement) => fireEvent.click(button)],
		['the down arrow', (button: HTMLElement) => fireEvent.keyDown(button, { key: 'ArrowDown' })]
	])('stands as a plain button with its face until %s builds the control', async (_, use) => {
		const { container, getByRole } = render(BuiltOnFirstUse, { face, control, triggerClass: 'btn', popup: 'menu' });
		const button = getByRole('button', { name: 'Group By' });
		expect(button.getAttribute('aria-haspopup')).toBe('menu');
		expect(container.querySelector('[data-control]')).toBeNull();
		await use(button);
		expect(container.querySelector('[data-control]')).not.toBeNull();
		expect(container.querySelector('button')).toBeNull();
	});

	it('ignores other keys', async () => {
		const { container, getByRole } = render(BuiltOnFirstUse, { face, control, triggerClass: 'btn', popup: 'dialog' });
		await fireEvent.keyDown(getByRole('button', { name: 'Group By' }), { key: 'ArrowUp' });
		expect(container.querySelector('[data-control]')).toBeNull();
	});
});
