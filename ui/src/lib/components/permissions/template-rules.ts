// The rules of the permission screens: which templates open, what their cards say, and how
// much of the catalogue each grants.

export interface PermissionTemplate {
	id: string;
	name: string;
	description?: string | null;
	icon?: string | null;
	scope?: 'project' | 'organisation';
	organisationId?: string | null;
	projectId?: string | null;
	isBaseTemplate?: boolean;
	dateCreated?: string | null;
}

/** One permission's values across the page's templates. */
export interface PermissionRow {
	id: string;
	templates: { templateId: string; templateName?: string; value: boolean; isBaseTemplate?: boolean }[];
}

export interface TemplatePermissionValue {
	id?: string;
	permissionTemplateId: string;
	permissionId: string;
	value: boolean;
}

/** Project templates named as an owner's hold every right; they are never edited here. */
export function isOwnerTemplate(template: Pick<PermissionTemplate, 'name'>): boolean {
	return template.name.toLowerCase().includes('owner');
}

function percent(part: number, whole: number): number {
	return whole > 0 ? Math.round((100 * part) / whole) : 0;
}

/** The share of the page's permission rows the template grants, in whole percent. */
export function rowsShare(templateId: string, rows: readonly PermissionRow[]): number {
	const granted = rows.filter((row) => row.templates.some((entry) => entry.templateId === templateId && entry.value === true)).length;
	return percent(granted, rows.length);
}

/** The share of the project catalogue an organisation's project template grants. */
export function catalogueShare(templateId: string, values: readonly TemplatePermissionValue[], catalogueSize: number): number {
	const granted = values.filter((entry) => entry.permissionTemplateId === templateId && entry.value === true).length;
	return percent(granted, catalogueSize);
}

export type CardScope = 'project' | 'organisation' | 'organisation-project';

/**
 * What a card shows under its name, and whether it opens. Owner templates apply to projects
 * only; a base template opens read-only.
 */
export function cardFace(template: PermissionTemplate, scope: CardScope): { description: string; opens: boolean; owner: boolean } {
	const owner = scope !== 'organisation' && isOwnerTemplate(template);
	const own = template.description?.trim();
	if (own) return { description: own, opens: !owner, owner };
	if (owner) return { description: 'Full access over every module', opens: false, owner };
	if (scope === 'project' && template.isBaseTemplate) return { description: 'Organisation-level template (read-only)', opens: true, owner };
	return { description: 'No description', opens: true, owner };
}

/** The page's rows after a save: the template grants exactly the chosen permissions. */
export function rowsAfterSave(rows: readonly PermissionRow[], template: { id: string; name: string }, chosen: ReadonlySet<string>): PermissionRow[] {
	return rows.map((row) => {
		const value = chosen.has(row.id);
		const present = row.templates.some((entry) => entry.templateId === template.id);
		const templates = present
			? row.templates.map((entry) => (entry.templateId === template.id ? { ...entry, templateName: template.name, value } : entry))
			: [...row.templates, { templateId: template.id, templateName: template.name, value, isBaseTemplate: false }];
		return { ...row, templates };
	});
}

/** The page's rows after a delete: the template's values leave with it. */
export function rowsAfterDelete(rows: readonly PermissionRow[], templateId: string): PermissionRow[] {
	return rows.map((row) => ({ ...row, templates: row.templates.filter((entry) => entry.templateId !== templateId) }));
}

/** "Toggle All": a group wholly chosen is cleared, otherwise all of it is chosen. */
export function toggleGroup(chosen: ReadonlySet<string>, group: readonly string[]): Set<string> {
	const next = new Set(chosen);
	const all = group.length > 0 && group.every((id) => next.has(id));
	for (const id of group) {
		if (all) next.delete(id);
		else next.add(id);
	}
	return next;
}

/** An organisation's project template values after a save: one granted entry per chosen permission. */
export function valuesAfterSave(values: readonly TemplatePermissionValue[], templateId: string, chosen: ReadonlySet<string>): TemplatePermissionValue[] {
	return [
		...values.filter((entry) => entry.permissionTemplateId !== templateId),
		...[...chosen].map((permissionId) => ({ permissionTemplateId: templateId, permissionId, value: true }))
	];
}

/** The catalogue by category, in the order categories first occur; a missing one is "General". */
export function catalogueGroups<E extends { id: string; category?: string | null }>(catalogue: readonly E[]): { name: string; entries: E[] }[] {
	const groups = new Map<string, E[]>();
	for (const entry of catalogue) {
		const raw = entry.category || 'General';
		const name = raw.charAt(0).toUpperCase() + raw.slice(1);
		const list = groups.get(name) ?? [];
		list.push(entry);
		groups.set(name, list);
	}
	return [...groups].map(([name, entries]) => ({ name, entries }));
}
