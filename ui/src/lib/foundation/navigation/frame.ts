// When the sidebar frame surrounds a page.
import type { SidebarType } from './sidebar-model';

export interface FrameInput {
	pathname: string;
	search: URLSearchParams;
	hasUser: boolean;
	verified: boolean;
	hasError: boolean;
}

export type FrameKind = { sidebar: false } | { sidebar: true; publicProfile: false } | { sidebar: true; publicProfile: true; type: SidebarType };

function isFullWindowPath(pathname: string, search: URLSearchParams): boolean {
	return (
		pathname.startsWith('/public/') ||
		pathname.startsWith('/auth/') ||
		pathname.startsWith('/onboarding') ||
		pathname.includes('/view') ||
		(pathname === '/add-org' && search.has('inline'))
	);
}

export function frameKind(input: FrameInput): FrameKind {
	if (input.hasUser && input.verified && !input.hasError && !isFullWindowPath(input.pathname, input.search)) {
		return { sidebar: true, publicProfile: false };
	}
	const marker = input.pathname.indexOf('-p/');
	if (marker >= 0) {
		const rest = input.pathname.slice(marker + 3);
		return { sidebar: true, publicProfile: true, type: rest.length > 0 ? 'project' : 'organisation' };
	}
	return { sidebar: false };
}
