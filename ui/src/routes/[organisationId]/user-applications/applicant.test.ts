import { describe, expect, it } from 'vitest';
import { applicantName, reviewBody } from './applicant';

describe('membership applications', () => {
	it.each([
		[{ userFirstName: 'Ann', userLastName: 'Lee', userEmail: 'a@x' }, 'Ann Lee'],
		[{ userFirstName: 'Ann', userLastName: '', userEmail: 'a@x' }, 'a@x'],
		[{ userFirstName: null, userLastName: null, userEmail: null }, 'Unknown User']
	])('%j is named %s', (application, name) => {
		expect(applicantName(application)).toBe(name);
	});

	it('leaves out a missing template and an empty response', () => {
		expect(reviewBody('ap1', '', '  ')).toEqual({ applicationId: 'ap1' });
		expect(reviewBody('ap1', 't1', ' Welcome ')).toEqual({ applicationId: 'ap1', permissionTemplateId: 't1', adminResponse: 'Welcome' });
	});
});
