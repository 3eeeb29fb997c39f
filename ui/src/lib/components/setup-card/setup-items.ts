// What each tool's setup card says it will create or activate.

export interface SetupItem {
	label: string;
	example?: string;
}

const ITEMS_BY_TOOL: Record<string, readonly SetupItem[]> = {
	mail: [
		{ label: 'Mail types', example: 'RFI, Instruction, Notice' },
		{ label: 'Mail statuses', example: 'Open, Closed, For Review' },
		{ label: 'Mail responses', example: 'Approved, Rejected' }
	],
	documents: [
		{ label: 'Document types', example: 'Drawing, Specification, Report' },
		{ label: 'Document statuses', example: 'For Review, Approved' },
		{ label: 'Document disciplines', example: 'Architecture, Structural' }
	],
	contracts: [
		{ label: 'Contract types', example: 'Subcontract, Supply, Consultancy' },
		{ label: 'Contract statuses', example: 'Draft, Active, Complete' }
	],
	procurement: [
		{ label: 'Procurement statuses', example: 'Draft, Tendering, Awarded' },
		{ label: 'Procurement categories', example: 'Trade, Supply, Services' }
	]
};

const ANY_OTHER: readonly SetupItem[] = [{ label: 'Settings' }];

/** The list items of a tool's card, by the tool's name in any case. */
export function setupItems(tool: string): readonly SetupItem[] {
	return ITEMS_BY_TOOL[tool.trim().toLowerCase()] ?? ANY_OTHER;
}

/** One item as the "create defaults" question lists it. */
export function setupItemText(item: SetupItem): string {
	return item.example ? `${item.label} (e.g., ${item.example})` : item.label;
}
