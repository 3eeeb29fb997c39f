import { describe, expect, it } from 'vitest';
import type { RegisterRow } from '../shared/types';
import { groupTiles, matchesSearch } from './tile-filter';

function row(id: string, fields: Partial<RegisterRow>): RegisterRow {
	return { id, documentNumber: '', documentName: '', fileName: '', revision: '', status: '', discipline: '', type: '', dateModified: '', dateCreated: '', revisionDate: null, ...fields };
}

describe('tile search and grouping', () => {
	it('searches file name, title and number without regard to case', () => {
		const tile = row('a', { fileName: 'plan.pdf', documentName: 'Ground Floor', documentNumber: 'A-101' });
		expect(['PLAN', 'floor', 'a-10', ''].map((text) => matchesSearch(tile, text))).toEqual([true, true, true, true]);
		expect(matchesSearch(tile, 'roof')).toBe(false);
	});

	it('orders groups by key and puts empty values under No Value', () => {
		const groups = groupTiles([row('a', { discipline: 'Structural' }), row('b', { discipline: '' }), row('c', { discipline: 'Architecture' }), row('d', { discipline: 'Structural' })], 'discipline');
		expect(groups.map((group) => [group.key, group.rows.map((r) => r.id)])).toEqual([
			['Architecture', ['c']],
			['No Value', ['b']],
			['Structural', ['a', 'd']]
		]);
	});
});
