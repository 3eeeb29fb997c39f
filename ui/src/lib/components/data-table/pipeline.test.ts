import { describe, expect, it } from 'vitest';
import { flattenRows, groupRows, isExpanded, sortRows, type GroupNode } from './pipeline';
import { RowIndex } from './row-index';
import type { ExpandedState } from './types';

interface Row {
	id: string;
	a: string;
	b: string;
}

const rows: Row[] = Array.from({ length: 23 }, (_, i) => ({ id: String(i), a: 'xyz'[i % 3], b: 'pq'[i % 2] }));
const index = new RowIndex(rows, [{ id: 'a' }, { id: 'b' }], (row) => row.id);

/** The body written out in full: what a page slice must agree with. */
function naive(groups: readonly GroupNode[], expanded: ExpandedState): string[] {
	const out: string[] = [];
	const visit = (nodes: readonly GroupNode[]) => {
		for (const node of nodes) {
			out.push(node.id);
			if (!isExpanded(expanded, node.id)) continue;
			if (node.children) visit(node.children);
			else out.push(...node.rows.map(String));
		}
	};
	visit(groups);
	return out;
}

describe('pages of grouped rows', () => {
	const order = sortRows(index, []);
	const groups = groupRows(index, order, ['a', 'b'], [])!;
	const expansions: ExpandedState[] = [
		{ all: true, toggled: new Set() },
		{ all: false, toggled: new Set() },
		{ all: true, toggled: new Set([groups[1].id, groups[0].children![1].id]) },
		{ all: false, toggled: new Set([groups[2].id]) }
	];

	it.each(expansions.map((expanded, i) => [i, expanded]))('expansion %i: every page matches the full list', (_, expanded) => {
		const flat = flattenRows(order, groups, expanded);
		const full = naive(groups, expanded);
		expect(flat.total).toBe(full.length);
		for (const size of [1, 4, 7]) {
			for (let start = 0; start < full.length; start += size) {
				const page = flat.slice(start, size);
				const shown = page.entries.map((entry) => (entry >= 0 ? String(entry) : page.groups[-entry - 1].id));
				expect(shown).toEqual(full.slice(start, start + size));
			}
		}
	});

	it('orders groups by value and keeps the sort order inside them', () => {
		const byIdDesc = sortRows(index, [{ id: 'a', desc: true }]);
		const descending = groupRows(index, byIdDesc, ['a'], [{ id: 'a', desc: true }])!;
		expect(descending.map((group) => group.key)).toEqual(['z', 'y', 'x']);
		expect(groups.map((group) => group.key)).toEqual(['x', 'y', 'z']);
		expect(groups[0].rows).toEqual([0, 3, 6, 9, 12, 15, 18, 21]);
	});
});
