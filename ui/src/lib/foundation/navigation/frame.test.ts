import { describe, expect, test } from 'vitest';
import { frameKind, type FrameInput } from './frame';

const signedIn = { hasUser: true, verified: true, hasError: false, search: new URLSearchParams() };

describe('frameKind', () => {
	test.each<[string, Partial<FrameInput>, boolean]>([
		['/dashboard', {}, true],
		['/o1/p1/documents/register', {}, true],
		['/dashboard', { verified: false }, false],
		['/dashboard', { hasUser: false }, false],
		['/dashboard', { hasError: true }, false],
		['/auth/verify-email', {}, false],
		['/public/tok', {}, false],
		['/onboarding', {}, false],
		['/o1/p1/documents/view', {}, false],
		['/add-org', {}, true],
		['/add-org', { search: new URLSearchParams('inline=true') }, false]
	])('%s %j shows the sidebar: %s', (pathname, overrides, expected) => {
		expect(frameKind({ ...signedIn, pathname, ...overrides }).sidebar).toBe(expected);
	});

	test.each([
		['/o1-p/p1', 'project'],
		['/o1-p/', 'organisation']
	])('the public profile %s gets a %s sidebar without a user', (pathname, type) => {
		expect(frameKind({ ...signedIn, hasUser: false, pathname })).toEqual({ sidebar: true, publicProfile: true, type });
	});
});
