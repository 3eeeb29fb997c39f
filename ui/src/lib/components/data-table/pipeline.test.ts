import { describe, expect, it } from 'vitest';
import { flattenRows, groupRows, isExpanded, sortRows, type GroupNode } from './pipeline';
import { compareKeys } from './ranks';
import { RowIndex } from './row-index';
import type { ExpandedState } from './types';

interface Row {
	id: string;
	a: string;
	b: string;
}

const rows: Row[] = Array.from({ length: 23 }, (_, i) => ({ id: String(i), a: 'xyz'[i % 3], b: 'pq'[i % 2] }));
const index = new RowIndex(rows, [{ id: 'a' }, { id: 'b' }], (row) => row.id);

/** The body written out in full, each position with the headings of the groups it lies in. */
function naive(groups: readonly GroupNode[], expanded: ExpandedState): { id: string; within: string[] }[] {
	const out: { id: string; within: string[] }[] = [];
	const visit = (nodes: readonly GroupNode[], within: string[]) => {
		for (const node of nodes) {
			out.push({ id: node.id, within });
			if (!isExpanded(expanded, node.id)) continue;
			if (node.children) visit(node.children, [...within, node.id]);
			else out.push(...node.rows.map((row) => ({ id: String(row), within: [...within, node.id] })));
		}
	};
	visit(groups, []);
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

	// A page that starts inside a group repeats the headings it lies in, beyond the page size.
	it.each(expansions.map((expanded, i) => [i, expanded]))('expansion %i: every page matches the full list under its headings', (_, expanded) => {
		const flat = flattenRows(order, groups, expanded);
		const full = naive(groups, expanded);
		expect(flat.total).toBe(full.length);
		for (const size of [1, 4, 7]) {
			for (let start = 0; start < full.length; start += size) {
				const page = flat.slice(start, size);
				const shown = page.entries.map((entry) => (entry >= 0 ? String(entry) : page.groups[-entry - 1].id));
				expect(shown).toEqual([...full[start].within, ...full.slice(start, start + size).map((entry) => entry.id)]);
			}
		}
	});

	it('a second page that starts inside a group shows its heading first', () => {
		const flat = flattenRows(order, groups, { all: true, toggled: new Set() });
		const page = flat.slice(4, 4);
		// x › p › 0, 6 | 12, 18, q, 3: the page opens with x and p again.
		expect(page.groups.map((group) => group.key)).toEqual(['x', 'p', 'q']);
		expect(page.entries.slice(0, 2)).toEqual([-1, -2]);
		expect(page.entries.filter((entry) => entry >= 0)).toEqual([12, 18, 3]);
	});

	it('orders groups by value and keeps the sort order inside them', () => {
		const byIdDesc = sortRows(index, [{ id: 'a', desc: true }]);
		const descending = groupRows(index, byIdDesc, ['a'], [{ id: 'a', desc: true }])!;
		expect(descending.map((group) => group.key)).toEqual(['z', 'y', 'x']);
		expect(groups.map((group) => group.key)).toEqual(['x', 'y', 'z']);
		expect(groups[0].rows).toEqual([0, 3, 6, 9, 12, 15, 18, 21]);
	});
});

describe('sorting', () => {
	interface Doc {
		id: string;
		name: string | null;
		size: number | null;
		owner: { name: string } | null;
	}
	// Ties, missing values, mixed case and numbers that sort differently as text.
	const docs: Doc[] = [
		{ id: 'd0', name: 'roof', size: 10, owner: { name: 'Ben' } },
		{ id: 'd1', name: 'Level', size: 9, owner: null },
		{ id: 'd2', name: null, size: 100, owner: { name: 'ada' } },
		{ id: 'd3', name: 'Roof', size: null, owner: { name: 'Ben' } },
		{ id: 'd4', name: 'level', size: 9, owner: { name: 'Ada' } },
		{ id: 'd5', name: '', size: 10, owner: null },
		{ id: 'd6', name: 'stair', size: -1, owner: { name: 'Cy' } }
	];
	const docIndex = new RowIndex(
		docs,
		[{ id: 'name' }, { id: 'size' }, { id: 'owner', sortValue: (doc: Doc) => doc.owner?.name }],
		(doc) => doc.id
	);

	/** The order a plain comparison sort gives: the contract the counting sort must keep. */
	function reference(sorting: { id: string; desc: boolean }[]): string[] {
		const order = docs.map((_, row) => row);
		order.sort((a, b) => {
			for (const { id, desc } of sorting) {
				const keys = docIndex.sortKey(id);
				const result = compareKeys(keys[a], keys[b]);
				if (result !== 0) return desc ? -result : result;
			}
			return a - b;
		});
		return order.map((row) => docs[row].id);
	}

	it.each([
		[[{ id: 'name', desc: false }], ['d2', 'd5', 'd1', 'd4', 'd0', 'd3', 'd6']],
		[[{ id: 'name', desc: true }], ['d6', 'd0', 'd3', 'd1', 'd4', 'd2', 'd5']],
		[[{ id: 'size', desc: false }], ['d3', 'd6', 'd1', 'd4', 'd0', 'd5', 'd2']],
		[[{ id: 'size', desc: true }, { id: 'owner', desc: false }], ['d2', 'd5', 'd0', 'd1', 'd4', 'd6', 'd3']],
		[[{ id: 'owner', desc: false }, { id: 'size', desc: true }], ['d5', 'd1', 'd2', 'd4', 'd0', 'd3', 'd6']],
		[[{ id: 'missing', desc: false }], ['d0', 'd1', 'd2', 'd3', 'd4', 'd5', 'd6']]
	])('%j', (sorting, expected) => {
		const sorted = sortRows(docIndex, sorting).map((row) => docs[row].id);
		expect(sorted).toEqual(expected);
		expect(sorted).toEqual(reference(sorting.filter((sort) => sort.id !== 'missing')));
	});

	it('sorts a filtered subset the same way as the whole', () => {
		const sorting = [{ id: 'size', desc: true }];
		const whole = sortRows(docIndex, sorting);
		expect(whole.filter((row) => row % 2 === 0)).toEqual(
			reference(sorting).filter((id) => Number(id.slice(1)) % 2 === 0).map((id) => Number(id.slice(1)))
		);
	});
});
