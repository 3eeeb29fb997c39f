// The thread as the mail page draws it: capped indentation, the current entry marked, drafts
// told apart, and a status change shown without reading the thread again.
import { cleanup, render } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import ThreadTree from './ThreadTree.svelte';
import { threadRoots, withStatus } from './thread';
import type { ThreadEntry } from './types';

afterEach(cleanup);

function chain(depth: number): ThreadEntry {
	let entry: ThreadEntry = { id: `m${depth}`, subject: `Level ${depth}`, level: depth, isDraft: 0, dateCreated: '2026-03-05T04:04:00Z', children: [] };
	for (let level = depth - 1; level >= 0; level -= 1) {
		entry = { id: `m${level}`, subject: `Level ${level}`, level, isDraft: 0, fromUser: { firstName: 'Ada', lastName: 'Lovell' }, mailType: { id: 't', name: 'RFI' }, status: { id: 's1', name: 'Open' }, children: [entry] };
	}
	return entry;
}

const entryOf = (id: string) => document.querySelector(`[data-thread-entry="${id}"]`) as HTMLElement;

describe('ThreadTree', () => {
	it('indents each entry by its own level, never by more than 1.5 rem', () => {
		render(ThreadTree, { entries: [chain(6)], currentId: 'm2', mailBase: '/o/p/mail', statuses: [] });
		expect(['m0', 'm1', 'm2', 'm3', 'm6'].map((id) => entryOf(id).style.paddingLeft)).toEqual(['0rem', '0.5rem', '1rem', '1.5rem', '1.5rem']);
		expect(entryOf('m2').querySelector('a')?.getAttribute('aria-current')).toBe('page');
		expect(entryOf('m0').querySelector('a')?.getAttribute('href')).toBe('/o/p/mail/m0');
	});

	it('names a missing sender and type, and marks drafts instead of dating them', () => {
		const entries: ThreadEntry[] = [
			{ id: 'a', subject: 'Sent', level: 0, isDraft: 0, dateCreated: '2026-03-05T15:04:00', status: { id: 'x', name: 'Gone' } },
			{ id: 'b', subject: 'Unsent', level: 0, isDraft: 1 }
		];
		render(ThreadTree, { entries, currentId: 'a', mailBase: '/o/p/mail', statuses: [{ id: 'x2', name: 'Other', mailStatusStyle: 'success' }] });
		expect(entryOf('a').textContent).toContain('Unknown');
		expect(entryOf('a').textContent).toContain('Unknown Type');
		expect(entryOf('a').textContent).toContain('Mar 5, 3:04 PM');
		expect(entryOf('a').querySelector('[data-badge]')?.getAttribute('data-badge')).toBe('secondary');
		expect(entryOf('b').textContent).toContain('Draft');
		expect(entryOf('b').querySelector('a')?.className).toContain('animate-pulse');
	});
});

describe('withStatus', () => {
	it('changes the status of the one entry, however deep, and leaves the others', () => {
		const roots = threadRoots(chain(3));
		const changed = withStatus(roots, 'm2', null);
		expect(changed[0].status).toEqual({ id: 's1', name: 'Open' });
		expect(changed[0].children?.[0].children?.[0].status).toBeNull();
		expect(roots[0].children?.[0].children?.[0].status).toEqual({ id: 's1', name: 'Open' });
	});
});
