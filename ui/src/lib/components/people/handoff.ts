// Query parameters that hand something to a directory screen once: read, acted on, removed.
import { afterNavigate, replaceState } from '$app/navigation';
import { page } from '$app/state';
import { onMount } from 'svelte';

/** The parameter's value, or null. */
export function queryValue(url: URL, name: string): string | null {
	const value = url.searchParams.get(name);
	return value === null || value === '' ? null : value;
}

/** Takes the parameter out of the address without a new history entry. */
export function dropQueryValue(url: URL, name: string): void {
	const bare = new URL(url);
	bare.searchParams.delete(name);
	replaceState(bare, page.state);
}

/** `?success=` carries a success toast across a reload: shown as plain text, then removed. */
export function announceSuccess(url: URL, show: (text: string) => void): void {
	const text = queryValue(url, 'success');
	if (text === null) return;
	show(text);
	dropQueryValue(url, 'success');
}

/**
 * Runs `handle` with the address a screen was opened at, then with each later address; call it
 * while the screen's component starts. A screen inside the lazily loaded frame mounts after a full
 * load's first navigation has ended, so that address is then taken from the live one.
 */
export function onArrival(handle: (url: URL) => void): void {
	let arrived = false;
	afterNavigate(({ to }) => {
		if (!to) return;
		arrived = true;
		handle(to.url);
	});
	onMount(() => {
		// After the navigation that mounted the screen has reported, if it still will.
		setTimeout(() => {
			if (!arrived) handle(page.url);
		});
	});
}
