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

/** The icon of a section, from the first path segment after the organisation and project ids. */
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

export function sectionIcon(segment: string | undefined): Component | undefined {
	const key = segment ? SEGMENT_ICONS[segment] : undefined;
	return key ? sidebarIcons[key] : undefined;
}
