// Grouping of a template's permissions for the previews and the user detail sheet.
import type { TemplatePermission } from '$lib/components/people/directory-types';

export interface PermissionGroup {
	category: string;
	title: string;
	items: TemplatePermission[];
	granted: number;
}

/** "document_control" → "Document Control". */
export function titleCase(category: string): string {
	return category
		.split('_')
		.filter(Boolean)
		.map((word) => word.charAt(0).toUpperCase() + word.slice(1))
		.join(' ');
}

export function permissionLabel(entry: TemplatePermission): string {
	return entry.permission?.description || entry.permission?.name || '';
}

/** Permissions grouped by category, categories by name; a missing category is "Other". */
export function groupByCategory(list: readonly TemplatePermission[]): PermissionGroup[] {
	const groups = new Map<string, TemplatePermission[]>();
	for (const entry of list) {
		const category = entry.permission?.category || 'other';
		const items = groups.get(category) ?? [];
		items.push(entry);
		groups.set(category, items);
	}
	return [...groups]
		.sort(([a], [b]) => a.localeCompare(b))
		.map(([category, items]) => ({ category, title: titleCase(category), items, granted: items.filter((item) => item.value).length }));
}
