// The signed-in user, shared by the frame and the screens.
import type { User } from '../session/types';

class UserStore {
	user = $state<User | null>(null);

	set(user: User | null): void {
		this.user = user;
	}

	update(fields: Partial<User>): void {
		if (this.user) this.user = { ...this.user, ...fields };
	}
}

export const userStore = new UserStore();

/** "First Last", whichever is present, else the fallback. */
export function displayName(user: Pick<User, 'firstName' | 'lastName'> | null | undefined, fallback = 'Guest'): string {
	const name = [user?.firstName?.trim(), user?.lastName?.trim()].filter(Boolean).join(' ');
	return name || fallback;
}

/** Upper-cased first letters of first and last name; a fixed placeholder without names. */
export function initials(user: Pick<User, 'firstName' | 'lastName'> | null | undefined): string {
	const letters = [user?.firstName?.trim()[0], user?.lastName?.trim()[0]].filter(Boolean).join('').toUpperCase();
	return letters || 'OS';
}
