import { beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ removeFromProject: vi.fn(), removeFromOrganisation: vi.fn() }));
vi.mock('./directory-api', () => ({ directoryApi: api }));

import { removePeople, removePerson, type Where } from './removal';
import type { DirectoryPerson } from './directory-types';

const inProject: Where = { scope: 'project', organisationId: 'o', projectId: 'p' };
const inOrganisation: Where = { scope: 'organisation', organisationId: 'o', projectId: null };
const person = (id: string, organisationUserId: string | null = `m-${id}`): DirectoryPerson => ({ id, organisationUserId, email: `${id}@x.test`, firstName: id.toUpperCase() });

describe('removing people', () => {
	beforeEach(() => {
		api.removeFromProject.mockReset().mockResolvedValue({ ok: true });
		api.removeFromOrganisation.mockReset().mockResolvedValue({ ok: true });
	});

	it('a project removal names the membership, an organisation removal the person', async () => {
		await removePerson(inProject, person('a'));
		await removePerson(inOrganisation, person('b'));
		expect(api.removeFromProject).toHaveBeenCalledWith('p', 'm-a');
		expect(api.removeFromOrganisation).toHaveBeenCalledWith('o', 'b');
	});

	it('a project row without a membership stops the whole removal before anything is sent', async () => {
		const outcome = await removePeople(inProject, [person('a'), person('b', null)]);
		expect(outcome).toEqual({ ok: false, changed: false, text: 'Selected row is missing organisationUserId' });
		expect(api.removeFromProject).not.toHaveBeenCalled();
	});

	it.each([
		[[true], { ok: true, changed: true, text: 'Successfully removed 1 user from project' }],
		[[true, true], { ok: true, changed: true, text: 'Successfully removed 2 users from project' }],
		[[true, false], { ok: false, changed: true, text: 'Failed to delete selected users' }],
		[[false], { ok: false, changed: false, text: 'Failed to delete selected user' }]
	])('replies %j → %j', async (replies, outcome) => {
		replies.forEach((ok) => api.removeFromProject.mockResolvedValueOnce({ ok }));
		expect(await removePeople(inProject, replies.map((_, index) => person(`u${index}`)))).toEqual(outcome);
	});

	it('a failed single removal names the person', async () => {
		api.removeFromOrganisation.mockRejectedValueOnce(new Error('offline'));
		expect(await removePerson(inOrganisation, person('ada'))).toEqual({ ok: false, changed: false, text: 'Failed to remove user ADA' });
	});
});
