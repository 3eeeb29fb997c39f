import { failureText, sendJson, type Reply } from '../api';
import { toast } from '../toast';
import { userStore } from './user-store.svelte';

export interface Membership {
	organisationId: string;
	organisation?: { name?: string; avatarUrl?: string | null; logoUrl?: string | null } | null;
}

interface SetActiveReply extends Reply {
	organisationId?: string;
	organisationName?: string;
}

let switching = false;

/**
 * Makes another organisation the user's active one, on the backend only, and loads the
 * dashboard in full. Returns whether a switch was started.
 */
export async function switchActiveOrganisation(organisationId: string, memberships: Membership[]): Promise<boolean> {
	if (switching || userStore.user?.organisationId === organisationId) return false;
	switching = true;
	try {
		const { ok, reply } = await sendJson<SetActiveReply>('POST', '/api/settings/profile/organisation/set-active', { organisationId });
		if (!ok) {
			toast.error(failureText({ error: reply.error }, 'Failed to set active organisation'));
			return false;
		}
		toast.loading(reply.message || 'Setting active organisation...');
		const name = memberships.find((m) => m.organisationId === organisationId)?.organisation?.name ?? reply.organisationName ?? null;
		userStore.update({ organisationId, organisationName: name });
		window.location.assign('/dashboard/');
		return true;
	} catch (error) {
		console.error('[Active Organisation]', error);
		toast.error('Failed to set active organisation');
		return false;
	} finally {
		switching = false;
	}
}

export async function loadMemberships(): Promise<Membership[]> {
	const { ok, reply } = await sendJson('GET', '/api/organisations/user');
	if (!ok) throw new Error('Failed to load organisations');
	const list = Array.isArray(reply) ? reply : (reply.organisations ?? reply.data);
	return Array.isArray(list) ? (list as Membership[]) : [];
}
