import { describe, expect, it } from 'vitest';
import { mailDate, revisionCardDate } from './detail-types';

describe('detail texts', () => {
	it('shows revision cards in US English and mail dates in British English', () => {
		const local = new Date(2026, 2, 5, 15, 4).toISOString();
		expect(revisionCardDate(local)).toBe('Mar 5, 3:04 PM');
		expect(mailDate(local)).toBe('05/03/2026, 15:04');
		expect(revisionCardDate('nonsense')).toBe('');
	});
});
