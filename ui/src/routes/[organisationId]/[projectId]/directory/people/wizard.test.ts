import { beforeEach, describe, expect, it, vi } from 'vitest';

const api = vi.hoisted(() => ({ createWithDirector: vi.fn(), createAndAdd: vi.fn() }));
vi.mock('$lib/components/people/directory-api', async (original) => ({
	...(await original<typeof import('$lib/components/people/directory-api')>()),
	directoryApi: api
}));

import { submitOrganisation, type ExtraAccount } from './wizard';

const account = (email: string): ExtraAccount => ({ email, firstName: 'W', lastName: '', jobTitle: '', templateId: 't', templateName: 'T' });

describe('organisation wizard submission', () => {
	beforeEach(() => {
		api.createWithDirector.mockReset();
		api.createAndAdd.mockReset();
	});

	it('stops at a refused organisation without creating any account', async () => {
		api.createWithDirector.mockResolvedValue({ ok: false, status: 409, reply: { success: false, message: 'Name taken' } });
		expect(await submitOrganisation('p', {}, [account('a@x.test')])).toEqual({ created: false, error: 'Name taken' });
		expect(api.createAndAdd).not.toHaveBeenCalled();
	});

	it('creates the accounts in order, one after another, in the new organisation, and reports each', async () => {
		api.createWithDirector.mockResolvedValue({ ok: true, status: 200, reply: { success: true, organisationId: 'new-org' } });
		const order: string[] = [];
		let running = 0;
		api.createAndAdd.mockImplementation(async (_project: string, body: { email: string; organisationId: string }) => {
			running += 1;
			expect(running).toBe(1);
			await Promise.resolve();
			order.push(`${body.email}@${body.organisationId}`);
			running -= 1;
			if (body.email === 'b@x.test') return { ok: false, status: 400, reply: { success: false } };
			if (body.email === 'c@x.test') throw new Error('offline');
			return { ok: true, status: 200, reply: { success: true } };
		});
		const result = await submitOrganisation('p', { organisationName: 'Acme' }, [account('a@x.test'), account('b@x.test'), account('c@x.test')]);
		expect(order).toEqual(['a@x.test@new-org', 'b@x.test@new-org', 'c@x.test@new-org']);
		expect(result.created && result.outcomes.map((outcome) => outcome.error)).toEqual([null, 'Failed to create account', 'Network error']);
	});
});
