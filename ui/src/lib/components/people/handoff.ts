// Query parameters that hand something to a directory screen once: read, acted on, removed.
import { replaceState } from '$app/navigation';
import { page } from '$app/state';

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
