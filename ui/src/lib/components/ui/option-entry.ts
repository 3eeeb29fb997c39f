/** One entry of a tool's option list; `level` "organisation" marks an entry inherited from the organisation. */
export interface OptionEntry {
	id: string;
	name: string;
	level?: string | null;
}
