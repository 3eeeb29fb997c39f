import { describe, expect, test } from 'vitest';
import { closeTab, moveTab, neighbour, openDocument, readViewState, replaceDocument, selectorLabel, splitShare, tabLabel, writeViewState, type ViewState } from './tabs';

const five: ViewState = { ids: ['a', 'b', 'c', 'd', 'e'], activeTab: 2, split: null };

describe('closing tabs', () => {
	test.each<[string, ViewState, number, ViewState | null]>([
		['the active tab in the middle activates the one to its right', five, 2, { ids: ['a', 'b', 'd', 'e'], activeTab: 2, split: null }],
		['the active last tab activates the new last', { ...five, activeTab: 4 }, 4, { ids: ['a', 'b', 'c', 'd'], activeTab: 3, split: null }],
		['a tab left of the active one keeps the active document shown', five, 0, { ids: ['b', 'c', 'd', 'e'], activeTab: 1, split: null }],
		['a tab right of the active one changes nothing else', five, 4, { ids: ['a', 'b', 'c', 'd'], activeTab: 2, split: null }],
		['a tab shown in split view leaves split view', { ...five, split: { left: 'a', right: 'd' } }, 3, { ids: ['a', 'b', 'c', 'e'], activeTab: 2, split: null }],
		['another tab keeps split view', { ...five, split: { left: 'a', right: 'd' } }, 1, { ids: ['a', 'c', 'd', 'e'], activeTab: 1, split: { left: 'a', right: 'd' } }],
		['the last tab leaves nothing', { ids: ['a'], activeTab: 0, split: null }, 0, null]
	])('%s', (_case, state, index, expected) => {
		expect(closeTab(state, index)).toEqual(expected);
	});
});

describe('moving tabs', () => {
	test.each<[number, number, boolean, string[], number]>([
		[0, 3, false, ['b', 'c', 'a', 'd', 'e'], 1],
		[0, 3, true, ['b', 'c', 'd', 'a', 'e'], 1],
		[4, 0, false, ['e', 'a', 'b', 'c', 'd'], 3],
		[2, 0, false, ['c', 'a', 'b', 'd', 'e'], 0],
		[1, 4, true, ['a', 'c', 'd', 'e', 'b'], 1]
	])('from %d to %d (after %s)', (from, target, after, ids, activeTab) => {
		expect(moveTab(five, from, target, after)).toEqual({ ids, activeTab, split: null });
	});
});

describe('opening and replacing', () => {
	test('an open document is activated, a new one appended', () => {
		expect(openDocument(five, 'b')).toEqual({ ...five, activeTab: 1 });
		expect(openDocument(five, 'x')).toEqual({ ids: [...five.ids, 'x'], activeTab: 5, split: null });
	});
	test('replacing follows into split view; an already open choice is activated', () => {
		const split = { ...five, split: { left: 'c', right: 'e' } };
		expect(replaceDocument(split, 2, 'x')).toEqual({ ids: ['a', 'b', 'x', 'd', 'e'], activeTab: 2, split: { left: 'x', right: 'e' } });
		expect(replaceDocument(split, 2, 'a')).toEqual({ ...split, activeTab: 0 });
	});
});

describe('address state', () => {
	test.each<[string, ViewState]>([
		['ids=a,b,c&activeTab=2', { ids: ['a', 'b', 'c'], activeTab: 2, split: null }],
		['ids=a,b&activeTab=7', { ids: ['a', 'b'], activeTab: 0, split: null }],
		['ids=a,,a,b', { ids: ['a', 'b'], activeTab: 0, split: null }],
		['ids=a,b&viewMode=split&splitLeft=a&splitRight=b', { ids: ['a', 'b'], activeTab: 0, split: { left: 'a', right: 'b' } }],
		['ids=a,b&viewMode=split&splitLeft=a&splitRight=z', { ids: ['a', 'b'], activeTab: 0, split: null }],
		['', { ids: [], activeTab: 0, split: null }]
	])('%s', (query, state) => {
		expect(readViewState(new URLSearchParams(query))).toEqual(state);
	});
	test('written state reads back the same', () => {
		const state: ViewState = { ids: ['a b', 'c'], activeTab: 1, split: { left: 'a b', right: 'c' } };
		expect(readViewState(new URLSearchParams(writeViewState(state)))).toEqual(state);
	});
});

describe('labels', () => {
	test.each<[object | undefined, object | undefined, string]>([
		[{ documentNumber: 'A-101', title: 'Ground floor' }, { fileName: 'x.pdf' }, 'A-101 - Ground floor'],
		[{ documentNumber: 'A-101', title: '' }, { fileName: 'x.pdf' }, 'A-101'],
		[{ documentNumber: '', title: 'Ground floor' }, { fileName: 'x.pdf' }, 'Ground floor'],
		[undefined, { fileName: 'x.pdf' }, 'x.pdf'],
		[{ documentNumber: 'A-101', title: 'Ground floor general arrangement plan' }, undefined, 'A-101 - Ground floor general a...']
	])('tab %j %j', (register, document, label) => {
		expect(tabLabel(register as never, document as never)).toBe(label);
	});
	test.each<[object | undefined, object | undefined, string]>([
		[{ documentNumber: '', title: '' }, { fileName: 'x.pdf' }, 'No Number - x.pdf'],
		[{ documentNumber: 'S-1', title: null }, undefined, 'S-1 - Untitled'],
		[undefined, { fileName: 'x.pdf' }, 'x.pdf']
	])('selector %j %j', (register, document, label) => {
		expect(selectorLabel(register as never, document as never)).toBe(label);
	});
});

describe('moving through the project', () => {
	const list = [{ id: 'a' }, { id: 'b' }, { id: 'c' }];
	test.each<[string | undefined, 1 | -1, string | null]>([
		['a', 1, 'b'],
		['c', 1, 'a'],
		['a', -1, 'c'],
		['zz', 1, 'a'],
		['zz', -1, 'c']
	])('from %s by %d', (id, step, next) => {
		expect(neighbour(list, id, step)).toBe(next);
	});
	test('one entry or fewer goes nowhere', () => {
		expect(neighbour([{ id: 'a' }], 'a', 1)).toBeNull();
		expect(neighbour([], undefined, -1)).toBeNull();
	});
	test('the divider stays between 20 % and 80 %', () => {
		expect([0, 150, 500, 990].map((x) => splitShare(x + 10, 10, 1000))).toEqual([0.2, 0.2, 0.5, 0.8]);
	});
});
