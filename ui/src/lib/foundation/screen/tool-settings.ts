// The "Tool Settings" links of the page header, offered on a tool's main pages only.

export interface ToolSettingsLink {
	label: string;
	url: string;
}

const TOOLS: { suffix: string; user: string; scoped: string }[] = [
	{ suffix: '/mail/create', user: '/settings/tools/mail', scoped: '/tools/mail-templates' },
	{ suffix: '/documents/register', user: '/settings/tools/documents', scoped: '/tools/document-templates' },
	{ suffix: '/procurement/create', user: '/settings/tools/procurement', scoped: '/tools/procurement' }
];

export function toolSettingsLinks(pathname: string, organisationId?: string, projectId?: string): ToolSettingsLink[] {
	const tool = TOOLS.find((entry) => pathname.endsWith(entry.suffix));
	if (!tool) return [];
	const links: ToolSettingsLink[] = [{ label: 'My Settings', url: tool.user }];
	if (organisationId && projectId) links.push({ label: 'Project Settings', url: `/${organisationId}/${projectId}${tool.scoped}` });
	if (organisationId) links.push({ label: 'Organisation Settings', url: `/${organisationId}${tool.scoped}` });
	return links;
}
