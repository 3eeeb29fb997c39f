import { describe, expect, it } from 'vitest';
import { applicantName, applicationSource, reviewBody } from './applicant';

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

	it.each([
		[{ initiatorFirstName: 'Alex', initiatorLastName: 'Admin', projectName: 'Riverside Tower' }, 'User Request'],
		[{ initiatedByUserId: 'u1', initiatorFirstName: 'Alex', initiatorLastName: 'Admin', projectName: 'Riverside Tower' }, 'Added by Project Admin Alex Admin for project Riverside Tower'],
		[{ initiatedByUserId: 'u1', initiatorFirstName: 'Alex', projectName: null }, 'Added by Project Admin Alex'],
		[{ initiatedByUserId: 'u1', projectName: 'Quay' }, 'Added by Project Admin for project Quay']
	])('%j comes from: %s', (application, source) => {
		expect(applicationSource(application)).toBe(source);
	});
});
