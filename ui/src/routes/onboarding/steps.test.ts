import { describe, expect, test } from 'vitest';
import { avatarFileName, createOrganisationAddress, profilePayload, startStep } from './steps';

describe('onboarding steps', () => {
	test.each([
		[null, 0],
		['details', 1],
		['organisation', 2],
		['welcome', 3],
		['bogus', 0]
	])('step query %s starts at %i', (query, index) => {
		expect(startStep(query)).toBe(index);
	});

	test('empty optional fields are left out', () => {
		expect(profilePayload({ firstName: ' Ann ', lastName: 'Lee', jobTitle: ' ', phoneNumber: '0400 000 000' }, false)).toEqual({
			firstName: 'Ann',
			lastName: 'Lee',
			phoneNumber: '0400 000 000',
			complete: false
		});
	});

	test.each([
		['image/png', 'avatar.png'],
		['image/webp', 'avatar.webp'],
		['image/jpeg', 'avatar.jpg']
	])('%s uploads as %s', (type, name) => {
		expect(avatarFileName(type)).toBe(name);
	});

	test('creating an organisation comes back to the organisation step', () => {
		expect(createOrganisationAddress('pro')).toBe('/add-org?returnTo=%2Fonboarding%3Fstep%3Dorganisation&inline=true&plan=pro');
		expect(createOrganisationAddress(null)).toBe('/add-org?returnTo=%2Fonboarding%3Fstep%3Dorganisation&inline=true');
	});
});
