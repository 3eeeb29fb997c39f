import { apiFetch } from '../api';

/**
 * Ends the session and loads the sign-in page in full. Never fails from the user's view.
 * The browser form has no server route of its own to sign out through, so it signs out
 * exactly like the desktop does.
 */
export async function signOut(): Promise<void> {
	try {
		const response = await apiFetch('/api/auth/signout', { method: 'POST' });
		if (!response.ok) throw new Error(`status ${response.status}`);
	} catch (error) {
		console.error('[Logout] API signout failed, continuing to auth page', error);
	}
	window.location.assign('/auth');
}
