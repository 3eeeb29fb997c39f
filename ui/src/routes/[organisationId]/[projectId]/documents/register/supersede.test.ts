import { describe, expect, it } from 'vitest';
import type { RegisterRow } from '$lib/components/documents/types';
import { assignPool, createBody, supersedeEntries, supersedeRefusal, swapFiles } from './supersede';

function row(id: string, revision: string, fields: Partial<RegisterRow> = {}): RegisterRow {
	return {
		id,
		documentNumber: `N-${id}`,
		documentName: `Title ${id}`,
		fileName: `${id}.pdf`,
		revision,
		status: 'For Review',
		discipline: 'Structural',
		type: 'Drawing',
		dateModified: '',
		dateCreated: '',
		revisionDate: null,
		...fields
	};
}

const statuses = [{ id: 's1', name: 'For Review' }];
const disciplines = [{ id: 'd1', name: 'Structural' }];
const file = (name: string) => new File(['x'], name);

describe('supersede entries', () => {
	it('proposes the next revision, today and the matching status and discipline', () => {
		const [entry] = supersedeEntries([row('a', 'AZ', { discipline: 'Civil' })], statuses, disciplines, new Date(2026, 2, 5));
		expect(entry).toMatchObject({ newRevision: 'BA', date: '2026-03-05', statusId: 's1', disciplineId: null, file: null });
	});

	it('gives two pool files to the first two of three documents and refuses to run until the third has one', () => {
		const entries = supersedeEntries([row('a', '1'), row('b', '1'), row('c', '1')], statuses, disciplines);
		expect(supersedeRefusal(entries)).toBe('Please assign at least one file to a document');
		const { entries: assigned, pool } = assignPool(entries, [file('one.pdf'), file('two.pdf')]);
		expect(assigned.map((entry) => entry.file?.name ?? null)).toEqual(['one.pdf', 'two.pdf', null]);
		expect(pool).toEqual([]);
		expect(supersedeRefusal(assigned)).toBe('Please assign files to all 3 documents');
		const full = assignPool(assigned, [file('three.pdf'), file('four.pdf')]);
		expect(full.pool.map((f) => f.name)).toEqual(['four.pdf']);
		expect(supersedeRefusal(full.entries)).toBeNull();
	});

	it('swaps files between documents, or moves one to an empty slot', () => {
		const entries = assignPool(supersedeEntries([row('a', '1'), row('b', '1'), row('c', '1')], statuses, disciplines), [file('one.pdf'), file('two.pdf')]).entries;
		expect(swapFiles(entries, 0, 1).map((entry) => entry.file?.name ?? null)).toEqual(['two.pdf', 'one.pdf', null]);
		expect(swapFiles(entries, 1, 2).map((entry) => entry.file?.name ?? null)).toEqual(['one.pdf', null, 'two.pdf']);
	});

	it('registers the new file under the unchanged number with the chosen revision', () => {
		const [entry] = supersedeEntries([row('a', '3Z', { organisationId: 'org-a' })], statuses, disciplines);
		const body = createBody({ ...entry, date: '2026-03-05' }, 'doc-new', [{ id: 't1', name: 'Drawing' }], 'org-1');
		expect(body).toEqual({
			documentId: 'doc-new',
			documentNumber: 'N-a',
			title: 'Title a',
			revision: '4A',
			typeId: 't1',
			statusId: 's1',
			disciplineId: 'd1',
			authorOrganisationId: 'org-a',
			notes: '',
			revisionDate: '2026-03-05T00:00:00.000Z',
			registered: 1,
			organisationId: 'org-1'
		});
	});
});
