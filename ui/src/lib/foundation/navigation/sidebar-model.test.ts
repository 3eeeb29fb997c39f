import { describe, expect, test } from 'vitest';
import type { Rights } from '../rights';
import { prefixLink, sidebarGroups, sidebarPaths, sidebarType, type SidebarContext, type SidebarGroup } from './sidebar-model';

const everything: Rights = {
	directory: ['can_add_people'],
	mail: ['can_send_mail'],
	ai_chat: ['use'],
	documents: ['can_upload_documents'],
	procurement: ['can_create_procurement'],
	contracts: ['can_create_contracts', 'can_manage_budget', 'can_approve_progress_claims'],
	tenders: ['view'],
	settings: ['edit'],
	tools: ['edit'],
	permissions: ['edit'],
	user_applications: ['review'],
	billing: ['view']
};

// Every screen counts as built here: these tests are about rights, not about what has landed.
function project(rights: Rights | undefined, host = true): SidebarContext {
	return { type: 'project', rights, host, primary: true, organisationAccess: false, organisationId: 'o1', projectId: 'p1', pendingApprovalsCount: 2, isBuilt: () => true };
}

function organisation(rights: Rights | undefined, flags: Partial<SidebarContext> = {}): SidebarContext {
	return { type: 'organisation', rights, host: true, primary: true, organisationAccess: true, organisationId: 'o1', isBuilt: () => true, ...flags };
}

/** "Group: Section[item, item]" lines, so a table can state what a user sees. */
function outline(groups: SidebarGroup[]): string[] {
	return groups.map(
		(group) =>
			`${group.title}: ` +
			group.entries.map((entry) => (entry.items ? `${entry.label}[${entry.items.map((item) => item.label).join(', ')}]` : entry.label)).join(' ')
	);
}

describe('project sidebar per rights object', () => {
	test.each([
		['empty', {}, ['Dashboard: Project Dashboard']],
		['absent', undefined, ['Dashboard: Project Dashboard']],
		['contracts list empty', { contracts: [] }, ['Dashboard: Project Dashboard']],
		['only contracts with can_manage_budget', { contracts: ['can_manage_budget'] }, ['Dashboard: Project Dashboard', 'Project Tools: Contracts[All Contracts, Budget]']],
		[
			'everything',
			everything,
			[
				'Dashboard: Project Dashboard',
				'Project Tools: Directory[People, Organisations, Distribution Groups] Mail[Inbox, Drafts] AI Chat[Conversations] Documents[All Documents, Temporary Documents, Workflows, Transmittals] Procurement[All Packages, Workflows, Actions] Contracts[All Contracts, Budget, Workflows]',
				'Project Settings: Settings Tools Permissions'
			]
		]
	])('%s', (_name, rights, expected) => {
		expect(outline(sidebarGroups(project(rights)))).toEqual(expected);
	});

	test('a guest organisation sees no Procurement and no Project Settings', () => {
		expect(outline(sidebarGroups(project(everything, false)))).toEqual([
			'Dashboard: Project Dashboard',
			'Project Tools: Directory[People, Organisations, Distribution Groups] Mail[Inbox, Drafts] AI Chat[Conversations] Documents[All Documents, Temporary Documents, Workflows, Transmittals] Contracts[All Contracts, Budget, Workflows]'
		]);
	});

	test('contract actions and badges follow the keys', () => {
		const contracts = (rights: Rights) => sidebarGroups(project(rights))[1].entries.find((e) => e.label === 'Contracts')!.items!;
		expect(contracts({ contracts: ['can_manage_budget'] })[0].action).toBeUndefined();
		const full = contracts(everything);
		expect(full[0].action?.url).toBe('/o1/p1/contracts/create');
		expect(full[2]).toMatchObject({ url: '/o1/p1/contracts/workflows', badge: 2 });
	});
});

describe('organisation sidebar', () => {
	test('a host primary organisation with every right', () => {
		expect(outline(sidebarGroups(organisation(everything)))).toEqual([
			'Dashboard: Organisation Dashboard',
			'Organisation Tools: Directory[People] Documents[All Documents, Templates] Tenders[Tenders]',
			'Organisation Settings: Settings Tools Permissions User Applications Billing'
		]);
	});

	test.each([
		['a guest sees no Tools', { host: false }, 'Organisation Settings: Settings Permissions User Applications Billing'],
		['another organisation than the primary shows no settings', { primary: false }, undefined]
	])('%s', (_name, flags, settingsLine) => {
		const lines = outline(sidebarGroups(organisation(everything, flags)));
		expect(lines.find((line) => line.startsWith('Organisation Settings'))).toBe(settingsLine);
	});

	test('Tenders need organisation access as well as the right', () => {
		const lines = outline(sidebarGroups(organisation(everything, { organisationAccess: false })));
		expect(lines[1]).toBe('Organisation Tools: Directory[People] Documents[All Documents, Templates]');
	});
});

describe('sidebar type and links', () => {
	test.each([
		['/settings/account/profile', {}, 'settings'],
		['/profile/x', {}, 'profile'],
		['/dashboard', {}, 'root'],
		['/reports', {}, 'root'],
		['/o1/p1/mail/inbox', { organisationId: 'o1', projectId: 'p1' }, 'project'],
		['/o1/settings', { organisationId: 'o1' }, 'organisation'],
		['/add-project', {}, 'root']
	])('%s is a %s sidebar', (path, params, type) => {
		expect(sidebarType(path, params)).toBe(type);
	});

	test.each([
		['/mail/inbox', 'o1', 'p1', '/o1/p1/mail/inbox'],
		['/settings', 'o1', undefined, '/o1/settings'],
		['/dashboard', undefined, undefined, '/dashboard'],
		['/profile/me', 'o1', 'p1', '/profile/me']
	])('%s with %s/%s links to %s', (url, org, proj, expected) => {
		expect(prefixLink(url, org, proj)).toBe(expected);
	});

	test('the screens preloaded from a sidebar are its links, each once and without a query', () => {
		const paths = sidebarPaths(sidebarGroups(project(everything)));
		expect(paths).toContain('/o1/p1/documents/register');
		expect(paths).toContain('/o1/p1/mail/inbox');
		expect(paths.every((path) => path.startsWith('/o1/p1/') && !path.includes('?'))).toBe(true);
		expect(new Set(paths).size).toBe(paths.length);
	});
});

describe('screens not built yet', () => {
	test('are marked Soon and offer no shortcut; built ones keep theirs', () => {
		const groups = sidebarGroups({ ...project(everything), isBuilt: undefined });
		type Shown = { label: string; soon?: boolean; action?: unknown };
		const items = groups.flatMap((group) => group.entries.flatMap((entry): Shown[] => entry.items ?? [entry]));
		const byLabel = (label: string) => items.filter((item) => item.label === label);
		expect(byLabel('All Documents')[0]).toMatchObject({ action: { url: '/o1/p1/documents/upload' } });
		expect(byLabel('All Documents')[0].soon).toBeUndefined();
		expect(byLabel('Temporary Documents')[0].soon).toBeUndefined();
		expect(byLabel('People')[0]).toMatchObject({ action: { url: '/o1/p1/directory/people/add' } });
		expect(byLabel('People')[0].soon).toBeUndefined();
		for (const label of ['Inbox', 'Drafts', 'Distribution Groups']) expect(byLabel(label)[0].soon, label).toBeUndefined();
		for (const label of ['All Contracts', 'All Packages', 'Conversations']) {
			expect(byLabel(label)[0]).toMatchObject({ soon: true });
			expect(byLabel(label)[0].action).toBeUndefined();
		}
		expect(groups[0].entries[0]).toMatchObject({ label: 'Project Dashboard', soon: true });
	});
});
