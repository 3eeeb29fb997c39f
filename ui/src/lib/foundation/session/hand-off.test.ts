import { describe, expect, test } from 'vitest';
import { handOffUrl, readHandOff, sanitiseReturnTo } from './hand-off';

describe('the return address of the native sign-in page', () => {
	test.each([
		[null, '/'],
		['', '/'],
		['dashboard', '/'],
		['https://evil.test/', '/'],
		['//evil.test/x', '/'],
		['///evil.test', '/'],
		['/\\evil.test', '/'],
		['javascript:alert(1)', '/'],
		['/javascript:alert(1)', '/'],
		['///JavaScript:alert(1)', '/'],
		['/JAVASCRIPT:alert(1)', '/'],
		['/data:text/html,x', '/'],
		['/VBScript:msgbox', '/'],
		['/', '/'],
		['/dashboard', '/dashboard'],
		['/o1/p1/documents/register?x=1&y=a%20b', '/o1/p1/documents/register?x=1&y=a%20b'],
		// A path that merely mentions a script scheme later on is an ordinary path.
		['/search?q=javascript:', '/search?q=javascript:']
	])('%j becomes %j', (value, expected) => {
		expect(sanitiseReturnTo(value)).toBe(expected);
	});
});

describe('the hand-off URL', () => {
	test('desktop uses the app scheme; the token goes in as received, the return address encoded', () => {
		expect(handOffUrl('a-b_c', '/o1/p1?x=1&y=2', 'desktop')).toBe('ostrel://oauth-callback?token=a-b_c&returnTo=%2Fo1%2Fp1%3Fx%3D1%26y%3D2');
	});

	test('any other platform, and none, go to the mobile app', () => {
		expect(readHandOff(new URLSearchParams('token=t&returnTo=%2Fdashboard')).url).toBe('ostrel-mobile://oauth-callback?token=t&returnTo=%2Fdashboard');
		expect(readHandOff(new URLSearchParams('token=t&platform=ios')).url).toMatch(/^ostrel-mobile:\/\//);
	});

	test('a hostile return address is handed over, and offered to the browser, as "/"', () => {
		const handOff = readHandOff(new URLSearchParams({ token: 't', returnTo: '//JaVaScRiPt:alert(1)', platform: 'desktop' }));
		expect(handOff).toEqual({ returnTo: '/', url: 'ostrel://oauth-callback?token=t&returnTo=%2F' });
	});
});
