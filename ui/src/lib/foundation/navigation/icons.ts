import type { Component } from 'svelte';
import LayoutDashboard from '@lucide/svelte/icons/layout-dashboard';
import Users from '@lucide/svelte/icons/users';
import Mail from '@lucide/svelte/icons/mail';
import Bot from '@lucide/svelte/icons/bot';
import FileText from '@lucide/svelte/icons/file-text';
import Package from '@lucide/svelte/icons/package';
import Briefcase from '@lucide/svelte/icons/briefcase';
import Gavel from '@lucide/svelte/icons/gavel';
import Settings from '@lucide/svelte/icons/settings';
import Wrench from '@lucide/svelte/icons/wrench';
import Shield from '@lucide/svelte/icons/shield';
import UserPlus from '@lucide/svelte/icons/user-plus';
import CreditCard from '@lucide/svelte/icons/credit-card';
import User from '@lucide/svelte/icons/user';
import SlidersHorizontal from '@lucide/svelte/icons/sliders-horizontal';
import Lock from '@lucide/svelte/icons/lock';
import * as markup from '$lib/components/ui/icon-markup';
import type { SidebarIcon } from './sidebar-model';

export const sidebarIcons: Record<SidebarIcon, Component> = {
	dashboard: LayoutDashboard,
	directory: Users,
	mail: Mail,
	chat: Bot,
	documents: FileText,
	procurement: Package,
	contracts: Briefcase,
	tenders: Gavel,
	settings: Settings,
	tools: Wrench,
	permissions: Shield,
	applications: UserPlus,
	billing: CreditCard,
	profile: User,
	preferences: SlidersHorizontal,
	security: Lock
};

// A section's icon, by the first path segment after the organisation and project ids.
const SEGMENT_ICONS: Record<string, SidebarIcon> = {
	dashboard: 'dashboard',
	directory: 'directory',
	mail: 'mail',
	chat: 'chat',
	documents: 'documents',
	procurement: 'procurement',
	contracts: 'contracts',
	tenders: 'tenders',
	settings: 'settings',
	tools: 'tools',
	permissions: 'permissions',
	'user-applications': 'applications',
	billing: 'billing'
};

// The same icons as markup: the header draws one on every screen change.
const SECTION_MARKUP: Record<SidebarIcon, string | undefined> = {
	dashboard: markup.layoutDashboard,
	directory: markup.users,
	mail: markup.mail,
	chat: markup.bot,
	documents: markup.fileText,
	procurement: markup.packageBox,
	contracts: markup.briefcase,
	tenders: markup.gavel,
	settings: markup.settings,
	tools: markup.wrench,
	permissions: markup.shield,
	applications: markup.userPlus,
	billing: markup.creditCard,
	profile: undefined,
	preferences: undefined,
	security: undefined
};

/** The markup of a section's icon (drawn with StaticIcon), from the first path segment after the organisation and project ids. */
export function sectionIconMarkup(segment: string | undefined): string | undefined {
	const key = segment ? SEGMENT_ICONS[segment] : undefined;
	return key ? SECTION_MARKUP[key] : undefined;
}
