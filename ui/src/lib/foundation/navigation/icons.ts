import * as markup from '$lib/components/ui/icon-markup';
import type { SidebarIcon } from './sidebar-model';

// One icon per sidebar entry; the header reuses the section's icon on every screen change.
export const sidebarIcons: Record<SidebarIcon, string> = {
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
	profile: markup.user,
	preferences: markup.slidersHorizontal,
	security: markup.lock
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

/** The markup of a section's icon (drawn with StaticIcon), from the first path segment after the organisation and project ids. */
export function sectionIconMarkup(segment: string | undefined): string | undefined {
	const key = segment ? SEGMENT_ICONS[segment] : undefined;
	return key ? sidebarIcons[key] : undefined;
}
