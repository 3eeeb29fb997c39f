// The administrator calls of projects and organisations, which differ only in their scope.
import { apiFetch, failureText, sendJson, type Reply } from '$lib/foundation/api';
import { toast } from '$lib/foundation/toast';
import type { AdminRecord, OrganisationUser } from './admins';

export type AdminScope = { kind: 'project'; projectId: string } | { kind: 'organisation'; organisationId: string };

function base(scope: AdminScope): string {
	return scope.kind === 'project' ? '/api/projects/admins' : '/api/organisations/admins';
}

function scopeField(scope: AdminScope): Record<string, string> {
	return scope.kind === 'project' ? { projectId: scope.projectId } : { organisationId: scope.organisationId };
}

/** A list reply: a bare array, or the array under one of `keys`. */
async function readList<T>(path: string, keys: readonly string[]): Promise<T[]> {
	try {
		const response = await apiFetch(path);
		if (!response.ok) return [];
		const body: unknown = await response.json();
		if (Array.isArray(body)) return body as T[];
		for (const key of keys) {
			const value = (body as Record<string, unknown>)?.[key];
			if (Array.isArray(value)) return value as T[];
		}
		return [];
	} catch (error) {
		console.error('[Administrators]', error);
		return [];
	}
}

export function loadAdmins(scope: AdminScope): Promise<AdminRecord[]> {
	const query = new URLSearchParams(scopeField(scope));
	return readList<AdminRecord>(`${base(scope)}?${query}`, ['admins', 'data']);
}

export function loadOrganisationUsers(organisationId: string): Promise<OrganisationUser[]> {
	return readList<OrganisationUser>(`/api/organisations/users?organisationId=${encodeURIComponent(organisationId)}`, ['users', 'data']);
}

export async function addAdmin(scope: AdminScope, organisationUserId: string): Promise<boolean> {
	try {
		const { ok, reply } = await sendJson<Reply>('POST', base(scope), { ...scopeField(scope), organisationUserId });
		if (!ok) {
			toast.error(failureText({ error: reply.message ?? reply.error }, 'Failed to add admin'));
			return false;
		}
		toast.success('Admin added successfully');
		return true;
	} catch (error) {
		console.error('[Administrators]', error);
		toast.error('Failed to add admin');
		return false;
	}
}

export async function removeAdmin(scope: AdminScope, adminId: string): Promise<boolean> {
	try {
		const { ok, reply } = await sendJson<Reply>('DELETE', `${base(scope)}?adminId=${encodeURIComponent(adminId)}`);
		if (!ok) {
			toast.error(failureText(reply, 'Failed to remove admin'));
			return false;
		}
		toast.success('Admin removed successfully');
		return true;
	} catch (error) {
		console.error('[Administrators]', error);
		toast.error('Failed to remove admin');
		return false;
	}
}
