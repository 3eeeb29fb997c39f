import { describe, expect, it } from 'vitest';
import { adminName, eligibleUsers } from './admins';

describe('administrator lists', () => {
	it('offers only users who are not administrators yet', () => {
		const users = [
			{ id: 'ou1', firstName: 'Ann', lastName: 'Lee', email: 'ann@x' },
			{ id: 'ou2', firstName: 'Bo', lastName: '', email: 'bo@x' }
		];
		expect(eligibleUsers(users, [{ id: 'a1', organisationUserId: 'ou1' }]).map((user) => user.id)).toEqual(['ou2']);
	});

	it('names an administrator by full name, else e-mail', () => {
		expect(adminName({ id: 'a', organisationUserId: 'o', user: { firstName: 'Ann', lastName: 'Lee', email: 'a@x' } })).toBe('Ann Lee');
		expect(adminName({ id: 'a', organisationUserId: 'o', user: { firstName: '', lastName: '', email: 'a@x' } })).toBe('a@x');
	});
});
