import { describe, expect, it } from 'vitest';
import { organisationRequest, sameOriginPath } from './create';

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
