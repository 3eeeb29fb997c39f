import { describe, expect, test } from 'vitest';
import { isSessionExempt, readReturnTo, signInAddress } from './return-to';

describe('the sign-in return address', () => {
	test.each([
		['/auth', true],
		['/auth/verify-email', true],
		['/public/abc', true],
		['/add-org', true],
		['/onboarding', true],
		['/invitations/accept', true],
		['/dashboard', false],
		['/o1/p1/documents/register', false],
		['/', false]
	])('a 401 on %s is exempt: %s', (path, exempt) => {
		expect(isSessionExempt(path)).toBe(exempt);
	});

	test('keeps the query, all URL-encoded', () => {
		expect(signInAddress('/o1/p1/mail/inbox', '?page=2&q=a b')).toBe(
			'/auth?returnTo=%2Fo1%2Fp1%2Fmail%2Finbox%3Fpage%3D2%26q%3Da%20b'
		);
	});

	test.each([
		['', '/'],
		['?returnTo=%2Fo1%2Fdashboard%3Fx%3D1', '/o1/dashboard?x=1'],
		['?returnTo=https%3A%2F%2Fevil.test', '/'],
		['?returnTo=%2F%2Fevil.test', '/'],
		['?returnTo=%2F%5Cevil.test', '/'],
		['?error=missing_token', '/']
	])('reading %s gives %s', (query, expected) => {
		expect(readReturnTo(new URLSearchParams(query))).toBe(expected);
	});
});
