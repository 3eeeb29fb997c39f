import { describe, expect, it } from 'vitest';
import { byOrganisation, nameInitials, searchUsers } from './assignment';
import { groupByCategory } from './template-permissions';

const users = [
	{ id: '2', name: 'Ben Ortiz', email: 'ben@kestrel.test', organisationName: 'Kestrel' },
	{ id: '1', name: 'Ada Lovell', email: 'ada@harbour.test', organisationName: 'Harbour' },
	{ id: '3', name: null, email: null, organisationName: null },
	{ id: '4', name: 'Cy Dee', email: 'cy@harbour.test', organisationName: 'Harbour' }
];

describe('user template assignments', () => {
	it.each([
		['', ['2', '1', '3', '4']],
		['HARBOUR', ['1', '4']],
		['ben@', ['2']],
		['  lovell ', ['1']]
	])('search "%s" finds %j', (text, ids) => {
		expect(searchUsers(users, text).map((user) => user.id)).toEqual(ids);
	});

	it('groups people by organisation in the order organisations first occur', () => {
		expect(byOrganisation(users).map((group) => [group.organisation, group.users.map((user) => user.id)])).toEqual([
			['Kestrel', ['2']],
			['Harbour', ['1', '4']],
			['Unknown Organisation', ['3']]
		]);
	});

	it.each([
		['Ada Lovell', 'AL'],
		['ada de la cruz', 'AD'],
		['Plato', 'P'],
		[null, 'U']
	])('%s → %s', (name, initials) => {
		expect(nameInitials(name)).toBe(initials);
	});
});

describe('template permissions by category', () => {
	it('sorts categories, titles them and counts what is granted; a missing category is Other', () => {
		const groups = groupByCategory([
			{ id: 'a', value: true, permission: { name: 'can_x', category: 'project_mail' } },
			{ id: 'b', value: false, permission: { name: 'can_y', category: null } },
			{ id: 'c', value: true, permission: { name: 'can_z', description: 'View', category: 'documents' } },
			{ id: 'd', value: false, permission: { name: 'can_w', category: 'documents' } }
		]);
		expect(groups.map((group) => [group.title, group.granted, group.items.length])).toEqual([
			['Documents', 1, 2],
			['Other', 0, 1],
			['Project Mail', 1, 1]
		]);
	});
});
