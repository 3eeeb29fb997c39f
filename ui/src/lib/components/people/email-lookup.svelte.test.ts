import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import type { JsonResult } from '$lib/foundation/api';
import { normaliseBusinessNumber, createAccountSchema, organisationStepSchema } from './account-rules';
import { firstErrors } from '$lib/foundation/session/rules';
import { EmailLookup, LOOKUP_DELAY_MS } from './email-lookup.svelte';
import type { LookupResult } from './directory-api';

function found(id: string): LookupResult {
	return { success: true, exists: true, user: { id, firstName: 'Ada', lastName: 'Lovell', jobTitle: 'Engineer' } };
}

describe('email lookup', () => {
	let query: Mock<(email: string) => Promise<JsonResult<LookupResult>>>;
	let lookup: EmailLookup;
	beforeEach(() => {
		vi.useFakeTimers();
		query = vi.fn(async (email: string) => ({ ok: true, status: 200, reply: email.startsWith('b') ? found('u2') : found('u1') }));
		lookup = new EmailLookup(query);
	});
	afterEach(() => vi.useRealTimers());

	it('never looks up an address without a dot after its at sign', async () => {
		lookup.change('ada@firm');
		await vi.advanceTimersByTimeAsync(LOOKUP_DELAY_MS * 2);
		expect(query).not.toHaveBeenCalled();
	});

	it('looks up only the last complete address, once the delay has passed', async () => {
		lookup.change('ada@firm.t');
		await vi.advanceTimersByTimeAsync(LOOKUP_DELAY_MS - 1);
		lookup.change(' ada@firm.test ');
		await vi.advanceTimersByTimeAsync(LOOKUP_DELAY_MS - 1);
		expect(query).not.toHaveBeenCalled();
		await vi.advanceTimersByTimeAsync(1);
		expect(query).toHaveBeenCalledExactlyOnceWith('ada@firm.test');
		expect(lookup.exists).toBe(true);
	});

	it('keeps the result for an incomplete address and clears it for an empty field', async () => {
		lookup.change('ada@firm.test');
		await vi.advanceTimersByTimeAsync(LOOKUP_DELAY_MS);
		lookup.change('ada@firm');
		expect(lookup.exists).toBe(true);
		lookup.change('');
		expect(lookup.result).toBeNull();
	});

	it('hands over a found person once, and again only when someone else is found', async () => {
		lookup.change('ada@firm.test');
		await vi.advanceTimersByTimeAsync(LOOKUP_DELAY_MS);
		expect(lookup.takeNewUser()?.id).toBe('u1');
		lookup.change('ada@firm.test ');
		await vi.advanceTimersByTimeAsync(LOOKUP_DELAY_MS);
		expect(lookup.takeNewUser()).toBeNull();
		lookup.change('bea@firm.test');
		await vi.advanceTimersByTimeAsync(LOOKUP_DELAY_MS);
		expect(lookup.takeNewUser()?.id).toBe('u2');
	});

	it('a failed lookup leaves no result', async () => {
		query.mockRejectedValueOnce(new Error('offline'));
		lookup.change('ada@firm.test');
		await vi.advanceTimersByTimeAsync(LOOKUP_DELAY_MS);
		expect(lookup.result).toBeNull();
		expect(lookup.waiting).toBe(false);
	});
});

describe('account form rules', () => {
	it('searches a business number without its spaces, hyphens and dots', () => {
		expect(normaliseBusinessNumber('12 345-678.9')).toBe('123456789');
	});

	it.each([
		[{ email: 'x', firstName: 'A' }, { email: 'Please enter a valid email address' }],
		[{ email: ' ada@firm.test ', firstName: '  ' }, { firstName: 'First name is required' }],
		[{ email: `${'a'.repeat(250)}@firm.test`, firstName: 'A' }, { email: 'Email must be less than 255 characters' }],
		[{ email: 'ada@firm.test', firstName: 'A', lastName: 'x'.repeat(101) }, { lastName: 'Last name must be less than 100 characters' }]
	])('create account %#', (fields, errors) => {
		const form = { organisationId: 'o', templateId: 't', lastName: '', jobTitle: '', ...fields };
		expect(firstErrors(createAccountSchema, form)).toEqual(errors);
	});

	it('a business number, when given, has at least 3 characters', () => {
		const step = { organisationName: 'Acme', organisationDescription: '', email: 'd@acme.test', firstName: 'D', lastName: '', jobTitle: '', templateId: 't' };
		expect(firstErrors(organisationStepSchema, { ...step, businessNumber: '' })).toBeNull();
		expect(firstErrors(organisationStepSchema, { ...step, businessNumber: '12' })).toEqual({ businessNumber: 'Business number must be at least 3 characters' });
	});
});
