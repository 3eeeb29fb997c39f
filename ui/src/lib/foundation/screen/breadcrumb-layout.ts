// How much room each breadcrumb gets, from the header's width.

export interface BreadcrumbLayout {
	/** The middle items go into the "Show all breadcrumbs" menu. */
	folded: boolean;
	/** Width of every shown item in pixels (first and last only, when folded). */
	itemWidth: number;
}

const GAP = 16;
const PADDING = 32;

export function breadcrumbLayout(width: number | undefined, count: number): BreadcrumbLayout {
	if (width === undefined) return { folded: false, itemWidth: 50 };
	const share = (width - GAP * (count - 1) - PADDING) / count;
	if (count > 2 && share < 100) return { folded: true, itemWidth: Math.max(80, (width - 104) / 2) };
	return { folded: false, itemWidth: Math.max(50, Math.min(200, share)) };
}
