// The backend calls of the directory screens and dialogs. Replies are values: callers check
// `ok`, `success` or `type` and show the reply's own text.
import { sendJson, type Reply } from '$lib/foundation/api';
import type { TemplateChoice, TemplatePermission } from './directory-types';

const enc = encodeURIComponent;

/** Replies of the add calls say how they went in `type`: "success", "info" or a failure. */
export interface TypedReply extends Reply {
	type?: string;
}

export interface LookupResult extends Reply {
	exists?: boolean;
	alreadyInProject?: boolean;
	alreadyInOrganisation?: boolean;
	user?: { id: string; firstName?: string | null; lastName?: string | null; jobTitle?: string | null } | null;
	organisationMemberships?: { organisationId: string }[];
}

export interface OrganisationMatch {
	id: string;
	name: string;
	businessNumber?: string | null;
	userIsMember?: boolean;
}

export interface NewAccount {
	email: string;
	firstName: string;
	lastName: string;
	jobTitle: string;
}

export const directoryApi = {
	addToProject: (projectId: string, userOrgUserIds: string[], projectPermissionTemplateId: string | null) =>
		sendJson<TypedReply>('POST', `/api/directory/${enc(projectId)}/users/add`, { userOrgUserIds, projectPermissionTemplateId }),
	removeFromProject: (projectId: string, organisationUserId: string) =>
		sendJson('DELETE', `/api/directory/${enc(projectId)}/users/${enc(organisationUserId)}`),
	removeFromOrganisation: (organisationId: string, userId: string) =>
		sendJson('DELETE', `/api/directory/organisations/${enc(organisationId)}/users/${enc(userId)}`),
	addToOrganisation: (organisationId: string, body: { userId: string } | { userIds: string[] }) =>
		sendJson<TypedReply>('POST', `/api/directory/organisations/${enc(organisationId)}/users/add`, body),
	templatePermissions: (templateId: string) =>
		sendJson<Reply & { templatePermissions?: TemplatePermission[] }>('GET', `/api/permissions/template/${enc(templateId)}/permissions`),
	lookupUser: (email: string, organisationId: string, projectId: string | null, signal?: AbortSignal) => {
		const query = new URLSearchParams({ email, organisationId });
		if (projectId) query.set('projectId', projectId);
		return sendJson<LookupResult>('GET', `/api/directory/lookup-user?${query}`, undefined, { signal });
	},
	searchOrganisations: (name: string, businessNumber: string, signal?: AbortSignal) => {
		const query = new URLSearchParams({ name, includeUserOrgs: 'true' });
		if (businessNumber) query.set('businessNumber', businessNumber);
		return sendJson<Reply & { organisations?: OrganisationMatch[] }>('GET', `/api/organisations/search?${query}`, undefined, { signal });
	},
	createAndAdd: (projectId: string, body: NewAccount & { organisationId: string; projectPermissionTemplateId: string }) =>
		sendJson<Reply & { info?: boolean }>('POST', `/api/directory/${enc(projectId)}/users/create-and-add`, { ...body }),
	createWithDirector: (body: Record<string, unknown>) =>
		sendJson<Reply & { organisationId?: string }>('POST', '/api/directory/organisations/create-with-director', body),
	decideMembership: (organisationId: string, organisationUserId: string, decision: 'approve' | 'reject') =>
		sendJson<TypedReply>('POST', `/api/directory/organisations/${enc(organisationId)}/pending/${enc(organisationUserId)}/${decision}`, {}),
	organisationTemplates: (organisationId: string) =>
		sendJson<Reply & { directory?: { organisationPermissionTemplates?: TemplateChoice[] } }>('GET', `/api/organisation/${enc(organisationId)}/directory`),
	addOrCreateInOrganisation: (organisationId: string, body: NewAccount & { permissionTemplateId: string | null }) =>
		sendJson<Reply & { info?: boolean }>('POST', `/api/directory/organisations/${enc(organisationId)}/users/add-or-create`, { ...body })
};

/** "success" or "info" in the reply: the account was made or found and added. */
export function accountDone(reply: Reply & { info?: unknown; type?: unknown }): boolean {
	return reply.success === true || reply.info === true || reply.type === 'success' || reply.type === 'info';
}
