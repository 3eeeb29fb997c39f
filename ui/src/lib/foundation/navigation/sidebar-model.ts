// What the sidebar offers, as plain data: the Svelte side only draws it.
import { isBuiltScreen } from './built-screens';
import { hasPermissionCategory, mayDo, type GuardedAction, type MaybeRights } from '../rights';

export type SidebarType = 'root' | 'organisation' | 'project' | 'settings' | 'profile';

export type SidebarIcon =
	| 'dashboard'
	| 'directory'
	| 'mail'
	| 'chat'
	| 'documents'
	| 'procurement'
	| 'contracts'
	| 'tenders'
	| 'settings'
	| 'tools'
	| 'permissions'
	| 'applications'
	| 'billing'
	| 'profile'
	| 'preferences'
	| 'security';

export interface SidebarAction {
	label: string;
	/** A link, already prefixed; absent when the action opens a dialog. */
	url?: string;
	dialog?: 'add-person-to-organisation';
}

export interface SidebarLink {
	label: string;
	url: string;
	action?: SidebarAction;
	badge?: number;
	/** The screen is not built yet: marked, and offered without a shortcut. */
	soon?: boolean;
}

export interface SidebarEntry {
	label: string;
	icon: SidebarIcon;
	/** A plain link, or a collapsible section of links. */
	url?: string;
	items?: SidebarLink[];
	badge?: number;
	soon?: boolean;
}

export interface SidebarGroup {
	title: string;
	entries: SidebarEntry[];
}

export interface SidebarContext {
	type: SidebarType;
	rights: MaybeRights;
	host: boolean;
	primary: boolean;
	organisationAccess: boolean;
	organisationId?: string;
	projectId?: string;
	pendingApprovalsCount?: number;
	/** Which screens exist; by default the app's own list (tests pass their own). */
	isBuilt?: (url: string) => boolean;
	pendingApplicationsCount?: number;
}

export function sidebarType(pathname: string, params: { organisationId?: string; projectId?: string }): SidebarType {
	if (pathname.startsWith('/settings')) return 'settings';
	if (pathname.startsWith('/profile')) return 'profile';
	if (pathname.startsWith('/dashboard') || pathname.startsWith('/reports')) return 'root';
	if (params.projectId) return 'project';
	if (params.organisationId) return 'organisation';
	return 'root';
}

/** Section URLs are relative to the open organisation and project; "/profile…" never is. */
export function prefixLink(url: string, organisationId?: string, projectId?: string): string {
	if (url.startsWith('/profile')) return url;
	if (organisationId && projectId) return `/${organisationId}/${projectId}${url}`;
	if (organisationId) return `/${organisationId}${url}`;
	return url;
}

interface Gate {
	category?: string;
	action?: GuardedAction;
}

interface Draft<T> extends Gate {
	value: T;
}

function allowed(rights: MaybeRights, gate: Gate): boolean {
	if (gate.action) return mayDo(rights, gate.action);
	if (gate.category) return hasPermissionCategory(rights, gate.category);
	return true;
}

function keep<T>(rights: MaybeRights, drafts: Draft<T>[]): T[] {
	return drafts.filter((draft) => allowed(rights, draft)).map((draft) => draft.value);
}

function link(ctx: SidebarContext, label: string, url: string, extra: Partial<SidebarLink> = {}): SidebarLink {
	const built = ctx.isBuilt ?? isBuiltScreen;
	const soon = !built(url);
	const shortcut = extra.action;
	const offered = !soon && shortcut && (!shortcut.url || built(shortcut.url)) ? shortcut : undefined;
	const action = offered?.url ? { ...offered, url: prefixLink(offered.url, ctx.organisationId, ctx.projectId) } : offered;
	return { label, url: prefixLink(url, ctx.organisationId, ctx.projectId), ...extra, action, ...(soon ? { soon } : {}) };
}

function section(label: string, icon: SidebarIcon, items: SidebarLink[]): SidebarEntry {
	return { label, icon, items };
}

function projectTools(ctx: SidebarContext): SidebarEntry[] {
	const r = ctx.rights;
	const contracts = keep(r, [
		{ value: link(ctx, 'All Contracts', '/contracts/register', { action: mayDo(r, 'create-contract') ? { label: 'Create contract', url: '/contracts/create' } : undefined }) },
		{ action: 'manage-budget', value: link(ctx, 'Budget', '/contracts/budget') },
		{ action: 'approve-progress-claims', value: link(ctx, 'Workflows', '/contracts/workflows', { badge: ctx.pendingApprovalsCount || undefined }) }
	]);
	return keep(r, [
		{ category: 'directory', value: section('Directory', 'directory', [
			link(ctx, 'People', '/directory/people', { action: { label: 'Add people', url: '/directory/people/add' } }),
			link(ctx, 'Organisations', '/directory/organisations'),
			link(ctx, 'Distribution Groups', '/directory/distribution-groups')
		]) },
		{ category: 'mail', value: section('Mail', 'mail', [
			link(ctx, 'Inbox', '/mail/inbox', { action: { label: 'Compose mail', url: '/mail/create' } }),
			link(ctx, 'Drafts', '/mail/drafts')
		]) },
		{ category: 'ai_chat', value: section('AI Chat', 'chat', [
			link(ctx, 'Conversations', '/chat', { action: { label: 'New conversation', url: '/chat?new=true' } })
		]) },
		{ category: 'documents', value: section('Documents', 'documents', [
			link(ctx, 'All Documents', '/documents/register', { action: mayDo(r, 'upload-documents') ? { label: 'Upload documents', url: '/documents/upload' } : undefined }),
			link(ctx, 'Temporary Documents', '/documents/temp'),
			link(ctx, 'Workflows', '/documents/workflows'),
			link(ctx, 'Transmittals', '/documents/transmittals')
		]) },
		...(ctx.host
			? [{ category: 'procurement', value: section('Procurement', 'procurement', [
					link(ctx, 'All Packages', '/procurement/register', { action: { label: 'Create package', url: '/procurement/create' } }),
					link(ctx, 'Workflows', '/procurement/workflows'),
					link(ctx, 'Actions', '/procurement/actions')
				]) }]
			: []),
		{ category: 'contracts', value: section('Contracts', 'contracts', contracts) }
	]);
}

function organisationTools(ctx: SidebarContext): SidebarEntry[] {
	return keep(ctx.rights, [
		{ category: 'directory', value: section('Directory', 'directory', [
			link(ctx, 'People', '/directory', { action: { label: 'Add Person to Organisation', dialog: 'add-person-to-organisation' } })
		]) },
		{ category: 'documents', value: section('Documents', 'documents', [
			link(ctx, 'All Documents', '/documents'),
			link(ctx, 'Templates', '/tools/document-templates')
		]) },
		...(ctx.organisationAccess ? [{ category: 'tenders', value: section('Tenders', 'tenders', [link(ctx, 'Tenders', '/tenders')]) }] : [])
	]);
}

function settingsEntry(ctx: SidebarContext, label: string, icon: SidebarIcon, url: string, badge?: number): SidebarEntry {
	const built = ctx.isBuilt ?? isBuiltScreen;
	return { label, icon, url: prefixLink(url, ctx.organisationId, ctx.projectId), badge, ...(built(url) ? {} : { soon: true }) };
}

function projectSettings(ctx: SidebarContext): SidebarEntry[] {
	if (!ctx.host) return [];
	return keep(ctx.rights, [
		{ category: 'settings', value: settingsEntry(ctx, 'Settings', 'settings', '/settings') },
		{ category: 'tools', value: settingsEntry(ctx, 'Tools', 'tools', '/tools') },
		{ category: 'permissions', value: settingsEntry(ctx, 'Permissions', 'permissions', '/permissions') }
	]);
}

function organisationSettings(ctx: SidebarContext): SidebarEntry[] {
	if (!ctx.primary) return [];
	return keep(ctx.rights, [
		{ category: 'settings', value: settingsEntry(ctx, 'Settings', 'settings', '/settings') },
		...(ctx.host ? [{ category: 'tools', value: settingsEntry(ctx, 'Tools', 'tools', '/tools') }] : []),
		{ category: 'permissions', value: settingsEntry(ctx, 'Permissions', 'permissions', '/permissions') },
		{ category: 'user_applications', value: settingsEntry(ctx, 'User Applications', 'applications', '/user-applications', ctx.pendingApplicationsCount || undefined) },
		{ category: 'billing', value: settingsEntry(ctx, 'Billing', 'billing', '/billing') }
	]);
}

const DASHBOARD_LABEL: Record<'root' | 'organisation' | 'project', string> = {
	project: 'Project Dashboard',
	organisation: 'Organisation Dashboard',
	root: 'My Dashboard'
};

const TOOLS_TITLE: Record<'root' | 'organisation' | 'project', string> = {
	project: 'Project Tools',
	organisation: 'Organisation Tools',
	root: 'My Tools'
};

function accountEntry(label: string, icon: SidebarIcon, url: string): SidebarEntry {
	return { label, icon, url, ...(isBuiltScreen(url) ? {} : { soon: true }) };
}

function accountGroups(): SidebarGroup[] {
	return [
		{
			title: 'Account',
			entries: [
				accountEntry('Profile', 'profile', '/settings/account/profile'),
				accountEntry('Preferences', 'preferences', '/settings/account/preferences'),
				accountEntry('Security & Access', 'security', '/settings/account/security')
			]
		},
		{ title: 'Settings', entries: [accountEntry('Tools', 'tools', '/settings/tools')] }
	];
}

/** The sidebar's groups below the switcher and search, without the empty ones. */
export function sidebarGroups(ctx: SidebarContext): SidebarGroup[] {
	if (ctx.type === 'settings' || ctx.type === 'profile') return accountGroups();
	const kind = ctx.type;
	const groups: SidebarGroup[] = [
		{ title: 'Dashboard', entries: [settingsEntry(ctx, DASHBOARD_LABEL[kind], 'dashboard', '/dashboard')] },
		{ title: TOOLS_TITLE[kind], entries: kind === 'project' ? projectTools(ctx) : kind === 'organisation' ? organisationTools(ctx) : [] }
	];
	if (kind === 'project') groups.push({ title: 'Project Settings', entries: projectSettings(ctx) });
	if (kind === 'organisation') groups.push({ title: 'Organisation Settings', entries: organisationSettings(ctx) });
	return groups.filter((group) => group.entries.length > 0);
}

/** Whether the search box is offered: only inside an organisation or project. */
export function sidebarHasSearch(type: SidebarType): boolean {
	return type === 'organisation' || type === 'project';
}

/** The screens the sidebar links to, each once, without their query. */
export function sidebarPaths(groups: readonly SidebarGroup[]): string[] {
	const urls = groups.flatMap((group) => group.entries.flatMap((entry) => [entry.url, ...(entry.items ?? []).map((item) => item.url)]));
	return [...new Set(urls.filter((url): url is string => url !== undefined).map((url) => url.split('?')[0]))];
}
