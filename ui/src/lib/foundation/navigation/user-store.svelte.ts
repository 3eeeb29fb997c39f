// The signed-in user, shared by the frame and the screens.
import { fullName, personInitials } from '../person';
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

/** The name the user menu shows: the user's names, else the fallback. */
export function displayName(user: Pick<User, 'firstName' | 'lastName'> | null | undefined, fallback = 'Guest'): string {
	return fullName(user) || fallback;
}

/** The user's initials; a fixed placeholder without names. */
export function initials(user: Pick<User, 'firstName' | 'lastName'> | null | undefined): string {
	return personInitials(user) || 'OS';
}
