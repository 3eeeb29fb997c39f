import { cleanup, render } from '@testing-library/svelte';
import { createRawSnippet } from 'svelte';
import { afterEach, expect, it } from 'vitest';
import OnceOpened from './OnceOpened.svelte';

afterEach(cleanup);

it('builds its dialog on first opening and keeps it once closed', async () => {
	const children = createRawSnippet(() => ({ render: () => '<p data-dialog>dialog</p>' }));
	const { container, rerender } = render(OnceOpened, { open: false, children });
	const dialog = () => container.querySelector('[data-dialog]');
	expect(dialog()).toBeNull();
	await rerender({ open: false });
	expect(dialog()).toBeNull();
	await rerender({ open: true });
	const built = dialog();
	expect(built).not.toBeNull();
	await rerender({ open: false });
	expect(dialog()).toBe(built);
});
