/** One entry of a tool's option list; `level` "organisation" marks an entry inherited from the organisation. */
export interface OptionEntry {
	id: string;
	name: string;
	level?: string | null;
}

/** The level badge drawn after an option's name: entries inherited from the organisation read "Org", all others "Project". */
export function levelBadge(option: { level?: string | null }): 'Org' | 'Project' {
	return option.level === 'organisation' ? 'Org' : 'Project';
}
