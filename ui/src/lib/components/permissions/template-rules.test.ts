import { describe, expect, it } from 'vitest';
import { cardFace, catalogueShare, isOwnerTemplate, rowsAfterDelete, rowsAfterSave, rowsShare, toggleGroup, valuesAfterSave, type PermissionRow } from './template-rules';

function rows(count: number, grantedBy: Record<string, number>): PermissionRow[] {
	return Array.from({ length: count }, (_, index) => ({
		id: `p${index}`,
		templates: Object.entries(grantedBy).map(([templateId, granted]) => ({ templateId, value: index < granted }))
	}));
}

describe('share of permissions enabled', () => {
	it.each([
		[40, 13, 33],
		[3, 2, 67],
		[8, 0, 0],
		[8, 8, 100],
		[0, 0, 0]
	])('%i rows, %i granted → %i%%', (count, granted, share) => {
		expect(rowsShare('t', rows(count, { t: granted, other: count }))).toBe(share);
	});

	it('counts only granted values of the one template in the catalogue', () => {
		const values = [
			{ permissionTemplateId: 't', permissionId: 'a', value: true },
			{ permissionTemplateId: 't', permissionId: 'b', value: false },
			{ permissionTemplateId: 'u', permissionId: 'c', value: true }
		];
		expect(catalogueShare('t', values, 3)).toBe(33);
		expect(catalogueShare('t', values, 0)).toBe(0);
	});
});

describe('template cards', () => {
	it.each(['Site Owner', 'OWNER', 'co-owners'])('"%s" is an owner template', (name) => {
		expect(isOwnerTemplate({ name })).toBe(true);
	});

	it('an owner project template never opens and reads as full access without a description', () => {
		expect(cardFace({ id: 'o', name: 'Site Owner' }, 'project')).toEqual({ description: 'Full access over every module', opens: false, owner: true });
		expect(cardFace({ id: 'o', name: 'Owner', description: 'Mine' }, 'organisation-project')).toMatchObject({ description: 'Mine', opens: false });
	});

	it('organisation templates named owner open like any other', () => {
		expect(cardFace({ id: 'o', name: 'Owner' }, 'organisation')).toEqual({ description: 'No description', opens: true, owner: false });
	});

	it('a base template opens read-only and says so without a description', () => {
		expect(cardFace({ id: 'b', name: 'Viewer', isBaseTemplate: true }, 'project')).toEqual({ description: 'Organisation-level template (read-only)', opens: true, owner: false });
	});
});

describe('page copies after a change', () => {
	it('a save sets the template to exactly the chosen set, adding a new template to every row', () => {
		const before = rows(3, { t: 3 });
		const saved = rowsAfterSave(before, { id: 't', name: 'T' }, new Set(['p1']));
		expect(rowsShare('t', saved)).toBe(33);
		const added = rowsAfterSave(saved, { id: 'n', name: 'New' }, new Set(['p0', 'p2']));
		expect(added.map((row) => row.templates.find((entry) => entry.templateId === 'n')?.value)).toEqual([true, false, true]);
		expect(rowsShare('t', rowsAfterDelete(added, 't'))).toBe(0);
		expect(rowsShare('n', rowsAfterDelete(added, 't'))).toBe(67);
	});

	it('a project template defined by the organisation keeps only its chosen values', () => {
		const values = [
			{ permissionTemplateId: 't', permissionId: 'a', value: true },
			{ permissionTemplateId: 'u', permissionId: 'a', value: true }
		];
		expect(catalogueShare('t', valuesAfterSave(values, 't', new Set(['b', 'c'])), 4)).toBe(50);
		expect(catalogueShare('u', valuesAfterSave(values, 't', new Set()), 1)).toBe(100);
	});
});

describe('Toggle All', () => {
	it('chooses the last missing one, then clears the whole group, leaving other groups alone', () => {
		const once = toggleGroup(new Set(['a', 'b', 'x']), ['a', 'b', 'c']);
		expect([...once].sort()).toEqual(['a', 'b', 'c', 'x']);
		expect([...toggleGroup(once, ['a', 'b', 'c'])]).toEqual(['x']);
	});
});
