// The tool-settings pages a tools layout reply offers, each `{key, name}`; anything else is ignored.
export interface ToolSection {
	key: string;
	name: string;
}

const KEY = /^[a-z][a-z-]*$/;

export function toolSections(tools: unknown): ToolSection[] {
	if (!Array.isArray(tools)) return [];
	return tools.filter(
		(tool): tool is ToolSection => !!tool && typeof tool.key === 'string' && KEY.test(tool.key) && typeof tool.name === 'string' && tool.name !== ''
	);
}
