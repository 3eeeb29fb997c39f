import { describe, expect, it } from 'vitest';
import { mailDate, personName, revisionCardDate } from './detail-types';

describe('detail texts', () => {
	it('shows revision cards in US English and mail dates in British English', () => {
		const local = new Date(2026, 2, 5, 15, 4).toISOString();
		expect(revisionCardDate(local)).toBe('Mar 5, 3:04 PM');
		expect(mailDate(local)).toBe('05/03/2026, 15:04');
		expect(revisionCardDate('nonsense')).toBe('');
	});

	it('names a person by first and last name, else by name or e-mail', () => {
		expect(personName({ firstName: 'Ada', lastName: 'Lovell' })).toBe('Ada Lovell');
		expect(personName({ email: 'a@b.test' })).toBe('a@b.test');
		expect(personName(null)).toBe('');
	});
});
