import { describe, expect, test } from 'vitest';
import { allErrors, firstErrors, onboardingNameSchema, resetPasswordSchema, signInSchema, signUpSchema, verifyEmailSchema } from './rules';

const ALL_RULES = [
	'Password must be at least 8 characters',
	'Password must contain at least one uppercase letter',
	'Password must contain at least one lowercase letter',
	'Password must contain at least one number',
	'Password must contain at least one special character'
];

describe('sign-up password rules', () => {
	test.each([
		['Ostrel-demo-1', []],
		['river-tower-1', [ALL_RULES[1]]],
		['RiverTower12', [ALL_RULES[4]]],
		['RIVER-TOWER-1', [ALL_RULES[2]]],
		['River-Tower', [ALL_RULES[3]]],
		['Ri-1', [ALL_RULES[0]]],
		['', ALL_RULES.slice(0, 5)]
	])('%s fails %j', (password, expected) => {
		expect(allErrors(signUpSchema, { email: 'a@b.co', password }, 'password')).toEqual(expected);
	});
});

describe('sign-in rules', () => {
	// A password set through reset needs no symbol, so sign-in must accept any make-up.
	test.each(['RiverTower12', 'river', 'Ostrel-demo-1'])('%s may be tried', (password) => {
		expect(firstErrors(signInSchema, { email: 'a@b.co', password })).toBeNull();
	});

	test('an empty password is not sent', () => {
		expect(firstErrors(signInSchema, { email: 'a@b.co', password: '' })).toEqual({ password: 'Password is required' });
	});

	test.each(['plain', 'a@', '@b.co', 'a b@c.co'])('"%s" is not an address', (email) => {
		expect(firstErrors(signInSchema, { email, password: 'Ostrel-demo-1' })).toEqual({ email: 'Invalid email address' });
		expect(firstErrors(signUpSchema, { email, password: 'Ostrel-demo-1' })).toEqual({ email: 'Invalid email address' });
	});
});

describe('reset password rules', () => {
	test('no special character is needed', () => {
		expect(firstErrors(resetPasswordSchema, { password: 'RiverTower12', confirmPassword: 'RiverTower12' })).toBeNull();
	});

	test('the confirmation must match', () => {
		expect(firstErrors(resetPasswordSchema, { password: 'RiverTower12', confirmPassword: 'RiverTower13' })).toEqual({
			confirmPassword: "Passwords don't match"
		});
	});
});

describe('verification code and onboarding names', () => {
	test.each([
		['12345', false],
		['123456', true],
		['1234567', false]
	])('code %s valid: %s', (token, valid) => {
		expect(firstErrors(verifyEmailSchema, { token }) === null).toBe(valid);
	});

	test.each([
		[{ firstName: 'Al', lastName: 'Bo' }, null],
		[{ firstName: ' A ', lastName: 'Bo' }, { firstName: 'Must be at least 2 characters' }],
		[{ firstName: 'Al', lastName: '' }, { lastName: 'Must be at least 2 characters' }]
	])('%j gives %j', (values, expected) => {
		expect(firstErrors(onboardingNameSchema, values)).toEqual(expected);
	});
});
