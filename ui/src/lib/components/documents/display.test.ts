import { describe, expect, it } from 'vitest';
import { revisionDateText, sizeText, statusStyle } from './display';

describe('sizeText', () => {
	it.each([
		[null, '- -'],
		[undefined, '- -'],
		[0, '0.0 B'],
		[1023, '1023.0 B'],
		[1536, '1.5 KB'],
		[1572864, '1.5 MB'],
		[5 * 1024 ** 4, '5120.0 GB']
	])('%s → %s', (size, text) => {
		expect(sizeText(size)).toBe(text);
	});
});

describe('statusStyle', () => {
	const statuses = [
		{ name: 'Approved', documentStatusStyle: 'success' },
		{ name: 'Odd', documentStatusStyle: 'sparkly' },
		{ name: 'Bare' }
	];
	it.each([
		['Approved', 'success'],
		['Odd', 'default'],
		['Bare', 'default'],
		['Missing', 'default']
	])('%s → %s', (name, style) => {
		expect(statusStyle(statuses, name)).toBe(style);
	});
});

describe('revision dates', () => {
	it('shows revision dates as day, short month and year', () => {
		expect(revisionDateText('2026-03-05')).toBe('05 Mar 2026');
		expect(revisionDateText(null)).toBe('No date');
		expect(revisionDateText('garbage')).toBe('No date');
	});
});
