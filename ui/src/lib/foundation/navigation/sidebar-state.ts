// The sidebar's expanded state survives restarts in the cookie "sidebar:state".
const COOKIE = 'sidebar:state';

export function readSidebarExpanded(): boolean {
	const entry = document.cookie.split('; ').find((part) => part.startsWith(`${COOKIE}=`));
	return entry ? entry.slice(COOKIE.length + 1) !== 'false' : true;
}

export function storeSidebarExpanded(expanded: boolean): void {
	document.cookie = `${COOKIE}=${expanded}; path=/; max-age=${60 * 60 * 24 * 7}; SameSite=Lax`;
}

export const NARROW_QUERY = '(max-width: 767px)';
