import { beforeEach, describe, expect, it, vi } from 'vitest';
import { organisationRequest, sameOriginPath, sendOrganisation } from './create';

const sendJson = vi.hoisted(() => vi.fn());
vi.mock('$lib/foundation/api', async (original) => ({ ...(await original<object>()), sendJson }));
const toast = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('$lib/foundation/toast', () => ({ toast }));

beforeEach(() => {
	vi.clearAllMocks();
	vi.spyOn(console, 'error').mockImplementation(() => {});
});

const form = { name: ' Acme Builders ', businessNumber: '51 824.753-556', discipline: 'architect', mailPrefix: ' acm ' };

describe('organisation creation request', () => {
	it('a guest sends name, normalised number and type only', () => {
		expect(organisationRequest(form, 'guest', { paymentMethodId: 'pm_1' })).toEqual({
			name: 'Acme Builders',
			description: '',
			businessNumber: '51824753556',
			accountType: 'guest'
		});
	});

	it('a host adds discipline, upper-case prefix, payment method and a validated code', () => {
		expect(organisationRequest(form, 'host', { paymentMethodId: 'pm_1', promoCode: 'SAVE' })).toEqual({
			name: 'Acme Builders',
			description: '',
			businessNumber: '51824753556',
			accountType: 'host',
			discipline: 'architect',
			mailPrefix: 'ACM',
			paymentMethodId: 'pm_1',
			promoCode: 'SAVE'
		});
	});

	it.each([
		['/onboarding?step=organisation', '/onboarding?step=organisation'],
		['//evil.example/x', null],
		['https://evil.example', null],
		['/\\evil.example', null],
		['', null]
	])('returnTo %s is followed as %s', (value, expected) => {
		expect(sameOriginPath(value)).toBe(expected);
	});
});

describe('organisation creation outcome', () => {
	const limit = 'You can create at most 10 organisations a day. Please try again tomorrow.';
	it.each([
		['created', { ok: true, status: 200, reply: { success: true, data: { id: 'org-9' } } }, 'org-9', 'Organisation created successfully', null],
		['identical', { ok: false, status: 409, reply: { success: false, error: 'exists' } }, null, null, 'Unable to create organisation with identical details. Please modify the name or business number.'],
		['daily limit', { ok: false, status: 429, reply: { success: false, error: limit } }, null, null, limit],
		['message first', { ok: false, status: 400, reply: { success: false, message: 'Name taken', error: 'other' } }, null, null, 'Name taken'],
		['no reason', { ok: false, status: 500, reply: {} }, null, null, 'Failed to create organisation'],
		['no id', { ok: true, status: 200, reply: { success: true } }, null, null, 'Failed to create organisation'],
		['network', new Error('offline'), null, null, 'Failed to create organisation']
	])('%s', async (_case, outcome, id, success, failure) => {
		if (outcome instanceof Error) sendJson.mockRejectedValue(outcome);
		else sendJson.mockResolvedValue(outcome);
		expect(await sendOrganisation({ name: 'Acme' })).toBe(id);
		expect(sendJson).toHaveBeenCalledWith('POST', '/api/organisations', { name: 'Acme' });
		if (success) expect(toast.success).toHaveBeenCalledWith(success);
		else expect(toast.success).not.toHaveBeenCalled();
		if (failure) expect(toast.error).toHaveBeenCalledExactlyOnceWith(failure);
		else expect(toast.error).not.toHaveBeenCalled();
	});
});
