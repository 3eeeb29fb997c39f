import { describe, expect, it } from 'vitest';
import { nextRevision } from './next-revision';

describe('nextRevision', () => {
	it.each([
		['1', '2'],
		['7', '8'],
		['09', '10'],
		['009', '010'],
		['99', '100'],
		['A', 'B'],
		['C', 'D'],
		['Z', 'AA'],
		['AB', 'AC'],
		['AZ', 'BA'],
		['ZZ', 'AAA'],
		['1A', '1B'],
		['1Z', '2A'],
		['3Z', '4A'],
		['2B', '2C'],
		['2AB', '2AC'],
		['1AZ', '1BA'],
		['1ZZ', '2A'],
		['P1', 'P1A'],
		['rev1', 'rev1A'],
		['b', 'bA'],
		['', 'A']
	])('%s → %s', (current, next) => {
		expect(nextRevision(current)).toBe(next);
	});

	it('treats a missing revision as empty', () => {
		expect(nextRevision(null)).toBe('A');
		expect(nextRevision(undefined)).toBe('A');
	});

	it('counts past the range of ordinary numbers', () => {
		expect(nextRevision('9007199254740993')).toBe('9007199254740994');
	});
});
