import { describe, expect, it } from 'vitest';
import type { GroupMember } from '$lib/components/recipients';
import { addablePeople, collapsedMembers, memberLetter, memberName } from './groups';

const member = (organisationUserId: string, user: GroupMember['user']): GroupMember => ({ id: `m-${organisationUserId}`, organisationUserId, user });

describe('group members', () => {
	it.each([
		[{ id: 'u', email: 'ada@acme.test', firstName: 'ada', lastName: 'Lovell' }, 'ada Lovell', 'A'],
		[{ id: 'u', email: 'bob@acme.test', firstName: 'Bob', lastName: null }, 'bob@acme.test', 'B'],
		[{ id: 'u', email: 'cy@acme.test' }, 'cy@acme.test', 'C'],
		[null, 'Unknown User', '?']
	])('%j is named %s with letter %s', (user, name, letter) => {
		expect(memberName(member('ou', user))).toBe(name);
		expect(memberLetter(member('ou', user))).toBe(letter);
	});

	it('shows three chips of five and two more', () => {
		const five = ['a', 'b', 'c', 'd', 'e'].map((id) => member(id, { id, email: `${id}@x.test` }));
		const { shown, more } = collapsedMembers(five);
		expect(shown.map((entry) => entry.organisationUserId)).toEqual(['a', 'b', 'c']);
		expect(more).toBe(2);
	});

	it('offers only people not yet in the group and drops organisations with nobody left', () => {
		const usersByOrg = [
			{ name: 'Acme', users: [{ id: 'u1', organisationUserId: 'ou1', email: 'a@acme.test' }] },
			{ name: 'Tern', users: [{ id: 'u2', organisationUserId: 'ou2', email: 'b@tern.test' }, { id: 'u3', organisationUserId: 'ou3', email: 'c@tern.test' }] }
		];
		const addable = addablePeople(usersByOrg, [member('ou1', null), member('ou2', { id: 'u2', email: 'b@tern.test' })]);
		expect(addable).toEqual([{ name: 'Tern', users: [{ id: 'u3', organisationUserId: 'ou3', email: 'c@tern.test' }] }]);
	});
});
