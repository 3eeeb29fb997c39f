import { beforeEach, describe, expect, it } from 'vitest';
import { NEW_REVISION_KEY, handOverRevision, takeRevisionHandoff, type RevisionMetadata } from './revision-handoff';

const metadata: RevisionMetadata = {
	documentNumber: 'A-101',
	title: 'Ground floor plan',
	typeId: 't1',
	disciplineId: 'd1',
	statusId: 's1',
	authorOrganisationId: 'o1',
	notes: '',
	revision: 'B'
};

describe('revision hand-off', () => {
	beforeEach(() => {
		sessionStorage.clear();
		takeRevisionHandoff();
	});

	it('hands the very file over and keeps only its description in storage', () => {
		const file = new File(['%PDF-1.4 bytes'], 'plan.pdf', { type: 'application/pdf' });
		handOverRevision({ ...metadata, file });
		const stored = JSON.parse(sessionStorage.getItem(NEW_REVISION_KEY) ?? '{}');
		expect(stored.file).toEqual({ name: 'plan.pdf', size: file.size, type: 'application/pdf' });
		const taken = takeRevisionHandoff();
		expect(taken).toEqual({ kind: 'ready', handoff: { ...metadata, file } });
		if (taken.kind === 'ready') expect(taken.handoff.file).toBe(file);
		expect(sessionStorage.getItem(NEW_REVISION_KEY)).toBeNull();
	});

	it('reports a lost file when the page was reloaded in between', () => {
		sessionStorage.setItem(NEW_REVISION_KEY, JSON.stringify({ ...metadata, file: { name: 'plan.pdf', size: 3, type: '' } }));
		expect(takeRevisionHandoff()).toEqual({ kind: 'fileLost', metadata });
	});

	it.each([['not json'], ['{"file":{}}'], ['null']])('rejects malformed data %s', (text) => {
		sessionStorage.setItem(NEW_REVISION_KEY, text);
		expect(takeRevisionHandoff()).toEqual({ kind: 'invalid' });
	});

	it('finds nothing when nothing was handed over', () => {
		expect(takeRevisionHandoff()).toEqual({ kind: 'none' });
	});
});
