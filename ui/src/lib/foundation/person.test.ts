import { describe, expect, it } from 'vitest';
import { personDisplayName, personInitials } from './person';

describe('person names', () => {
	it.each([
		[{ firstName: 'Ada', lastName: 'Lovell', email: 'a@b.test' }, 'Ada Lovell', 'AL'],
		[{ firstName: ' Ada ', lastName: null }, 'Ada', 'A'],
		[{ lastName: 'lovell' }, 'lovell', 'L'],
		[{ email: 'a@b.test' }, 'a@b.test', ''],
		[{ name: 'Grace  Brewster Hopper' }, 'Grace  Brewster Hopper', 'GH'],
		[{ firstName: 'Ada', name: 'Someone Else' }, 'Ada', 'A'],
		[null, '', '']
	])('%j → "%s", "%s"', (person, name, initials) => {
		expect(personDisplayName(person)).toBe(name);
		expect(personInitials(person)).toBe(initials);
	});
});
