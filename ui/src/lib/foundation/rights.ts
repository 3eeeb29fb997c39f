// The user's rights as the layouts deliver them: category → permission keys held.
// They only decide what is offered; the backend decides what is allowed.

export type Rights = Record<string, string[] | undefined>;

/** A missing rights object counts as empty everywhere. */
export type MaybeRights = Rights | null | undefined;

export function hasPermissionCategory(rights: MaybeRights, category: string): boolean {
	const keys = rights?.[category];
	return Array.isArray(keys) && keys.length > 0;
}

export function hasPermission(rights: MaybeRights, category: string, key: string): boolean {
	const keys = rights?.[category];
	return Array.isArray(keys) && keys.includes(key);
}

/**
 * Every action the client offers only with a right, and the right it needs. Screens and the
 * sidebar ask `mayDo`; none tests a permission key of its own.
 */
export const GUARDED_ACTIONS = {
	'create-contract': { category: 'contracts', key: 'can_create_contracts' },
	'edit-contracts': { category: 'contracts', key: 'can_edit_contracts' },
	'delete-contracts': { category: 'contracts', key: 'can_delete_contracts' },
	'manage-budget': { category: 'contracts', key: 'can_manage_budget' },
	'approve-progress-claims': { category: 'contracts', key: 'can_approve_progress_claims' },
	'add-people': { category: 'directory', key: 'can_add_people' },
	'remove-people': { category: 'directory', key: 'can_remove_people' },
	// Organisation rights: deciding who joins is the right to add people without approval.
	'decide-memberships': { category: 'directory', key: 'can_add_organisation_people' },
	'upload-documents': { category: 'documents', key: 'can_upload_documents' },
	'supersede-documents': { category: 'documents', key: 'can_upload_documents' },
	'upload-new-revision': { category: 'documents', key: 'can_upload_documents' },
	'send-mail': { category: 'mail', key: 'can_send_mail' },
	'create-procurement': { category: 'procurement', key: 'can_create_procurement' },
	'edit-procurement': { category: 'procurement', key: 'can_edit_procurement' }
} as const satisfies Record<string, { category: string; key: string }>;

export type GuardedAction = keyof typeof GUARDED_ACTIONS;

/** Whether the rights allow offering the action. */
export function mayDo(rights: MaybeRights, action: GuardedAction): boolean {
	const { category, key } = GUARDED_ACTIONS[action];
	return hasPermission(rights, category, key);
}

/** Layout fields that decide host, primary and tender gating. */
export interface OrganisationFlags {
	isHostAccountType?: boolean | null;
	isHostOrganisation?: boolean | null;
	isUsersPrimaryOrganisation?: boolean | null;
	organisationAccess?: unknown;
}

export function isHost(data: OrganisationFlags): boolean {
	if (typeof data.isHostAccountType === 'boolean') return data.isHostAccountType;
	if (typeof data.isHostOrganisation === 'boolean') return data.isHostOrganisation;
	return true;
}

export function isPrimaryOrganisation(
	data: OrganisationFlags,
	routeOrganisationId: string | undefined,
	userOrganisationId: string | null | undefined,
	hasUser: boolean
): boolean {
	if (typeof data.isUsersPrimaryOrganisation === 'boolean') return data.isUsersPrimaryOrganisation;
	if (!routeOrganisationId || !hasUser) return true;
	return userOrganisationId === routeOrganisationId;
}

export function hasOrganisationAccess(data: OrganisationFlags): boolean {
	return data.organisationAccess !== undefined && data.organisationAccess !== null && data.organisationAccess !== false;
}
