import { describe, expect, test } from 'vitest';
import { sidebarGroups, type SidebarContext } from './navigation/sidebar-model';
import { mayDo, type GuardedAction, type Rights } from './rights';

const DOCUMENTS = ['can_view_documents', 'can_upload_documents', 'can_edit_documents', 'can_delete_documents', 'can_share_documents', 'can_manage_document_workflows'];

// The project rights of the demo accounts (`seed --demo`), plus a reader of documents who may
// not upload: the case the sidebar and the document screens once got wrong.
const USERS: Record<string, Rights> = {
	admin: {
		directory: ['can_view_directory', 'can_add_people', 'can_remove_people'],
		mail: ['can_view_mail', 'can_send_mail'],
		documents: DOCUMENTS,
		procurement: ['can_view_procurement', 'can_create_procurement', 'can_edit_procurement'],
		contracts: ['can_view_contracts', 'can_create_contracts', 'can_edit_contracts', 'can_delete_contracts', 'can_manage_budget', 'can_approve_progress_claims']
	},
	contracts: { contracts: ['can_manage_budget'] },
	guest: { documents: DOCUMENTS },
	norights: {},
	reader: { documents: ['can_view_documents'] }
};

/** Every guarded control of the frame and the document screens, and what it is offered by. */
function offered(rights: Rights): string[] {
	const ctx: SidebarContext = { type: 'project', rights, host: true, primary: true, organisationAccess: false, organisationId: 'o', projectId: 'p', isBuilt: () => true };
	const links = sidebarGroups(ctx).flatMap((group) => group.entries.flatMap((entry) => entry.items ?? []));
	const sidebar = [
		...links.filter((link) => link.action).map((link) => `sidebar ${link.action!.label}`),
		...links.filter((link) => link.label === 'Budget' || link.url.endsWith('/contracts/workflows')).map((link) => `sidebar ${link.label}`)
	];
	const screens: [string, GuardedAction][] = [
		['register Upload Document', 'upload-documents'],
		['register Bulk Supersede', 'supersede-documents'],
		['detail Upload New Revision', 'upload-new-revision']
	];
	return [...sidebar, ...screens.filter(([, action]) => mayDo(rights, action)).map(([control]) => control)].sort();
}

describe('guarded controls per demo user', () => {
	test.each([
		['admin', ['detail Upload New Revision', 'register Bulk Supersede', 'register Upload Document', 'sidebar Add people', 'sidebar Budget', 'sidebar Compose mail', 'sidebar Create contract', 'sidebar Create package', 'sidebar Upload documents', 'sidebar Workflows']],
		['contracts', ['sidebar Budget']],
		['guest', ['detail Upload New Revision', 'register Bulk Supersede', 'register Upload Document', 'sidebar Upload documents']],
		['norights', []],
		['reader', []]
	])('%s', (user, controls) => {
		expect(offered(USERS[user])).toEqual(controls);
	});

	test('pending memberships are decided with the organisation right to add people, not the project one', () => {
		expect(mayDo({ directory: ['can_view_organisation_directory', 'can_add_organisation_people'] }, 'decide-memberships')).toBe(true);
		expect(mayDo(USERS.admin, 'decide-memberships')).toBe(false);
		expect(mayDo({ directory: ['can_view_organisation_directory', 'can_remove_organisation_people'] }, 'decide-memberships')).toBe(false);
	});

	test('a missing rights object offers nothing', () => {
		expect(mayDo(undefined, 'upload-documents')).toBe(false);
		expect(mayDo(null, 'create-contract')).toBe(false);
	});
});
