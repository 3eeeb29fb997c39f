import { beforeEach, describe, expect, it, vi } from 'vitest';

const sendJson = vi.hoisted(() => vi.fn());
vi.mock('$lib/foundation/api', async (original) => ({ ...(await original<object>()), sendJson }));

import { GroupMemberCache, chipName, recipientList, restoreChosen, splitRecipient, type GroupMember, type PeopleOrganisation } from './recipients';

const ada = { id: 'u1', organisationUserId: 'ou1', email: 'ada@acme.test', firstName: 'Ada', lastName: 'Lovell' };
const bob = { id: 'u2', organisationUserId: 'ou2', email: 'bob@acme.test', firstName: 'Bob', lastName: null };
const cy = { id: 'u3', organisationUserId: 'ou3', email: 'cy|ops@tern.test', firstName: 'Cy', lastName: 'Tern' };
const usersByOrg: PeopleOrganisation[] = [
	{ name: 'Acme Builders', users: [ada, bob] },
	{ name: 'Tern Surveying', users: [cy] }
];

function member(person: { organisationUserId: string; email: string; id: string }, withUser = true): GroupMember {
	return { id: `gm-${person.organisationUserId}`, organisationUserId: person.organisationUserId, user: withUser ? { id: person.id, email: person.email } : null };
}

describe('splitRecipient', () => {
	it.each([
		['ada@acme.test|ou1', 'ada@acme.test', 'ou1'],
		// An address may hold a bar; the membership never does, so the last bar divides them.
		['cy|ops@tern.test|ou3', 'cy|ops@tern.test', 'ou3'],
		['a|b|c@x.test|ou9', 'a|b|c@x.test', 'ou9'],
		['plain@acme.test', 'plain@acme.test', null],
		['ada@acme.test|', 'ada@acme.test', null]
	])('%s → %s and %s', (entry, email, organisationUserId) => {
		expect(splitRecipient(entry)).toEqual({ email, organisationUserId });
	});
});

describe('recipientList', () => {
	const groups: Record<string, GroupMember[]> = {
		team: [member(ada), member(bob), member(cy)],
		ghosts: [member(ada, false), member(bob, false)],
		pair: [member(cy), member(bob)]
	};
	const membersOf = (id: string) => groups[id] ?? [];

	it('lists a person chosen alone first and a group member who is also chosen only once', () => {
		expect(recipientList([bob], ['team'], membersOf)).toEqual(['bob@acme.test|ou2', 'ada@acme.test|ou1', 'cy|ops@tern.test|ou3']);
	});

	it('keeps group order and member order, each entry at its first place', () => {
		expect(recipientList([], ['pair', 'team'], membersOf)).toEqual(['cy|ops@tern.test|ou3', 'bob@acme.test|ou2', 'ada@acme.test|ou1']);
	});

	it('adds nothing for members without a user', () => {
		expect(recipientList([], ['ghosts'], membersOf)).toEqual([]);
	});

	it('removing a group drops only what that group alone contributed', () => {
		const withGroup = recipientList([ada], ['pair'], membersOf);
		expect(withGroup).toEqual(['ada@acme.test|ou1', 'cy|ops@tern.test|ou3', 'bob@acme.test|ou2']);
		expect(recipientList([ada], [], membersOf)).toEqual(['ada@acme.test|ou1']);
	});
});

describe('restoreChosen', () => {
	it('finds people by membership, then by e-mail, and drops those who match nobody', () => {
		const restored = restoreChosen(
			[
				'cy|ops@tern.test|ou3',
				// The membership is unknown but the address belongs to a project person.
				'BOB@acme.test|gone',
				// No bar at all: looked up by address.
				'ada@acme.test',
				// Left the project.
				'left@acme.test|ou7'
			],
			usersByOrg
		);
		expect(restored.map((person) => [person.organisationUserId, person.organisationName])).toEqual([
			['ou3', 'Tern Surveying'],
			['ou2', 'Acme Builders'],
			['ou1', 'Acme Builders']
		]);
	});

	it('makes one chip of a person stored twice', () => {
		expect(restoreChosen(['ada@acme.test|ou1', 'ada@acme.test'], usersByOrg)).toHaveLength(1);
	});
});

describe('chipName', () => {
	it.each([
		[ada, 'Ada Lovell'],
		[bob, 'bob@acme.test']
	])('%j → %s', (person, name) => expect(chipName(person)).toBe(name));
});

describe('GroupMemberCache', () => {
	beforeEach(() => sendJson.mockReset());

	it('fetches a group once, also when asked twice at the same time', async () => {
		sendJson.mockResolvedValue({ ok: true, status: 200, reply: { success: true, members: [member(ada)] } });
		const cache = new GroupMemberCache();
		const [first, second] = await Promise.all([cache.members('g1'), cache.members('g1')]);
		await cache.members('g1');
		expect(first).toEqual([member(ada)]);
		expect(second).toBe(first);
		expect(sendJson).toHaveBeenCalledTimes(1);
		expect(sendJson).toHaveBeenCalledWith('GET', '/api/directory/distribution-groups/g1/members');
		expect(cache.peek('g1')).toEqual([member(ada)]);
	});

	it('gives no members for a failed fetch and tries again next time', async () => {
		vi.spyOn(console, 'error').mockImplementation(() => {});
		sendJson.mockResolvedValueOnce({ ok: false, status: 500, reply: { error: 'down' } });
		sendJson.mockRejectedValueOnce(new Error('offline'));
		sendJson.mockResolvedValueOnce({ ok: true, status: 200, reply: { members: [member(bob)] } });
		const cache = new GroupMemberCache();
		expect(await cache.members('g1')).toEqual([]);
		expect(await cache.members('g1')).toEqual([]);
		expect(await cache.members('g1')).toEqual([member(bob)]);
		expect(sendJson).toHaveBeenCalledTimes(3);
	});
});
