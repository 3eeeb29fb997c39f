import { describe, expect, it } from 'vitest';
import { columnDate, filterLabel, summaryText, transmittalsQuery } from './transmittals';

const types = [
	{ id: 't1', name: 'RFI' },
	{ id: 't2', name: 'Instruction' }
];

describe('transmittal matrix texts', () => {
	it.each([
		['2026-03-05T10:00:00Z', '05-Mar-2026'],
		['2026-12-31', '31-Dec-2026']
	])('a column dated %s reads %s', (value, text) => expect(columnDate(value)).toBe(text));

	it('dates a column without a date today', () => {
		expect(columnDate(null, new Date(2026, 0, 9))).toBe('09-Jan-2026');
	});

	it.each([
		[[], 'All Mail Types'],
		[['t2'], 'Instruction'],
		[['t1', 't2'], '2 selected']
	])('the filter button for %j reads %s', (selected, label) => expect(filterLabel(selected, types)).toBe(label));

	it('counts documents and mail and names the ticked types', () => {
		expect(summaryText(1, 2, 'Tern Surveying', [], types)).toBe('Showing 1 document across 2 mail items for Tern Surveying.');
		expect(summaryText(3, 1, 'Tern', ['t1', 't2'], types)).toBe('Showing 3 documents across 1 mail item for Tern (filtered by RFI, Instruction).');
	});

	it('keeps the type filter when the organisation changes and leaves out what is empty', () => {
		expect(transmittalsQuery('org 2', ['t1', 't2'])).toBe('?organisation=org+2&mailTypes=t1%2Ct2');
		expect(transmittalsQuery(null, [])).toBe('');
		expect(transmittalsQuery('o1', [])).toBe('?organisation=o1');
	});
});
