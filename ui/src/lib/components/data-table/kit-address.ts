import { replaceState } from '$app/navigation';
import { page } from '$app/state';
import type { AddressStore } from './address';

/**
 * The address through the client's router, for tables on its pages: the router then knows
 * the current query. (The default history implementation serves pages outside the router.)
 */
export const kitAddress: AddressStore = {
	read: () => new URLSearchParams(window.location.search),
	write(params) {
		const query = params.toString();
		replaceState(`${window.location.pathname}${query ? `?${query}` : ''}${window.location.hash}`, page.state);
	}
};
