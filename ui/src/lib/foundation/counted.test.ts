import { describe, expect, test } from 'vitest';
import { counted } from './counted';

describe('counted', () => {
	test.each([
		['{count} document{s} selected', 1, '1 document selected'],
		['{count} document{s} selected', 0, '0 documents selected'],
		['{count} document{s} selected', 2, '2 documents selected'],
		['This {is|are} final', 1, 'This is final'],
		['This {is|are} final', 3, 'This are final'],
		['{count} of {total}', 4, '4 of 9']
	])('%s with %i', (template, count, expected) => {
		expect(counted(template, count, { total: 9 })).toBe(expected);
	});

	test('leaves unknown placeholders alone', () => {
		expect(counted('{name} has {count}', 2)).toBe('{name} has 2');
	});
});
