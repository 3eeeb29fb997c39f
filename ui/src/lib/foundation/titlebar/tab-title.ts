// Tab titles derived from an address, for tabs whose page gave no useful title.

const SEGMENT_LABELS: Readonly<Record<string, string>> = {
	dashboard: 'Dashboard',
	settings: 'Settings',
	profile: 'Profile',
	documents: 'Documents',
	contracts: 'Contracts',
	mail: 'Mail',
	procurement: 'Procurement',
	directory: 'Directory',
	meetings: 'Meetings',
	tasks: 'Tasks',
	reports: 'Reports',
	tools: 'Tools',
	auth: 'Sign In',
	onboarding: 'Onboarding',
	budget: 'Budget',
	workflows: 'Workflows',
	create: 'Create',
	quality: 'Quality & Safety'
};

/** Parts this long are ids rather than words, so they make poor titles. */
const MAX_READABLE_PART = 15;

export const DEFAULT_TAB_TITLE = 'New Tab';

/** The path's parts; the query and fragment are not part of any title. */
function pathParts(url: string): string[] {
	const path = url.split(/[?#]/, 1)[0];
	return path.split('/').filter((part) => part.length > 0);
}

function labelOf(part: string): string | undefined {
	return Object.hasOwn(SEGMENT_LABELS, part) ? SEGMENT_LABELS[part] : undefined;
}

function titleCase(part: string): string {
	return part
		.replaceAll('-', ' ')
		.split(' ')
		.map((word) => word.charAt(0).toUpperCase() + word.slice(1))
		.join(' ');
}

/** The title for `url` (path and query): the nearest known section, else a short part, else "New Tab". */
export function deriveTabTitle(url: string): string {
	const parts = pathParts(url).reverse();
	for (const part of parts) {
		const label = labelOf(part);
		if (label) return label;
	}
	const readable = parts.find((part) => part.length < MAX_READABLE_PART);
	return readable === undefined ? DEFAULT_TAB_TITLE : titleCase(readable);
}
