import { describe, expect, test } from 'vitest';
import { DISCIPLINE_GROUPS, disciplineCell, disciplineLabel, isDiscipline } from './disciplines';

describe('disciplines', () => {
	test('63 distinct values in 8 groups, ending with Other', () => {
		const values = DISCIPLINE_GROUPS.flatMap((group) => group.values);
		expect(DISCIPLINE_GROUPS).toHaveLength(8);
		expect(values).toHaveLength(63);
		expect(new Set(values).size).toBe(63);
		expect(DISCIPLINE_GROUPS.at(-1)).toEqual({ label: 'Other', values: ['other'] });
	});

	test.each([
		['structural_engineer', 'Structural Engineer'],
		['architect', 'Architect'],
		['bca_consultant', 'BCA Consultant'],
		['hvac_technician', 'HVAC Technician'],
		['lift_contractor', 'Lift/Elevator Contractor'],
		['Marine biologist', 'Marine biologist'],
		['not_listed_value', 'not_listed_value'],
		['', ''],
		[null, '']
	])('label of %s is "%s"', (value, label) => {
		expect(disciplineLabel(value)).toBe(label);
	});

	test('a table shows "-" for no value, and a known value by its label', () => {
		expect(disciplineCell(undefined)).toBe('-');
		expect(disciplineCell('civil_engineer')).toBe('Civil Engineer');
		expect(isDiscipline('civil_engineer')).toBe(true);
		expect(isDiscipline('Civil Engineer')).toBe(false);
	});
});
