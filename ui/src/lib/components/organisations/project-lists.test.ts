import { describe, expect, it } from 'vitest';
import { formatProjectValue, TIME_ZONES } from './project-lists';

describe('project settings choices', () => {
	it('offers 45 time zones from Hawaii to Fiji, ordered by offset', () => {
		expect(TIME_ZONES).toHaveLength(45);
		expect(TIME_ZONES[0]).toEqual({ zone: 'Pacific/Honolulu', label: 'Hawaii Time (US)', offset: '-10:00' });
		expect(TIME_ZONES.at(-1)).toEqual({ zone: 'Pacific/Fiji', label: 'Fiji Time', offset: '+12:00' });
		const minutes = TIME_ZONES.map(({ offset }) => (offset.startsWith('-') ? -1 : 1) * (Number(offset.slice(1, 3)) * 60 + Number(offset.slice(4))));
		expect(minutes).toEqual([...minutes].sort((a, b) => a - b));
	});

	it.each([
		['1234.5', 'AUD', '$1,234.50'],
		['', 'AUD', ''],
		['1000', 'XXX', '$1,000.00']
	])('%s in %s shows as %s', (text, currency, shown) => {
		expect(formatProjectValue(text, currency)).toBe(shown);
	});
});
