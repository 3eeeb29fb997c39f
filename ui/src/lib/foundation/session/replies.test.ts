import { describe, expect, test } from 'vitest';
import { fieldErrorsFromReply, landingAddress } from './replies';

describe('fieldErrorsFromReply', () => {
	test.each([
		[{ form: { errors: { email: ['Taken', 'Other'], password: ['Weak'] } } }, { email: 'Taken', password: 'Weak' }],
		[{ error: 'Invalid credentials' }, { email: 'Invalid credentials' }],
		[{ form: { errors: {} }, error: 'Nope' }, { email: 'Nope' }],
		[{}, { email: 'Something went wrong' }]
	])('%j', (reply, expected) => {
		expect(fieldErrorsFromReply(reply, 'email')).toEqual(expected);
	});
});

describe('landingAddress', () => {
	test.each([
		['/', '/', true, '/dashboard'],
		['/', '/', false, '/'],
		['/onboarding', '/o1/p1/mail/inbox', true, '/onboarding'],
		['/', '/o1/p1/mail/inbox?x=1', true, '/o1/p1/mail/inbox?x=1'],
		[undefined, '/o1/dashboard', false, '/o1/dashboard'],
		[undefined, '/', true, '/dashboard']
	])('redirectTo %s with returnTo %s (desktop %s) goes to %s', (redirectTo, returnTo, desktop, expected) => {
		expect(landingAddress(redirectTo, returnTo, desktop)).toBe(expected);
	});
});
