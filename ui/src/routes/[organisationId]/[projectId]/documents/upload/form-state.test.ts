import { describe, expect, it } from 'vitest';
import { changedFields, formFromReply, fullSaveBody, nonEmptyBody } from './form-state';

const saved = formFromReply('d1', { id: 'r1', documentNumber: 'A-1', title: 'Plan', revision: '1', revisionDate: '2026-03-05T00:00:00Z', typeId: 't1', fileName: 'a.pdf' });

describe('form state', () => {
	it('reads the reply into a form, cutting dates to the day and empty ids to null', () => {
		expect(saved).toMatchObject({ id: 'r1', documentId: 'd1', revisionDate: '2026-03-05', statusId: null, notes: '' });
	});

	it('tracks the revision date only where the details form asks for it', () => {
		const edited = { ...saved, revisionDate: '2026-04-01', notes: 'x' };
		expect(changedFields(edited, saved)).toEqual(['notes', 'revisionDate']);
		expect(changedFields(edited, saved, false)).toEqual(['notes']);
		expect(changedFields({ ...saved, statusId: '' as unknown as null }, saved)).toEqual([]);
	});

	it('sends every field from the details form and only filled ones from the grid', () => {
		expect(fullSaveBody(saved)).toEqual({
			id: 'd1',
			documentNumber: 'A-1',
			title: 'Plan',
			typeId: 't1',
			revision: '1',
			revisionDate: '2026-03-05',
			statusId: null,
			disciplineId: null,
			authorOrganisationId: null,
			notes: ''
		});
		expect(nonEmptyBody(saved, false)).toEqual({ id: 'd1', documentNumber: 'A-1', title: 'Plan', typeId: 't1', revision: '1' });
		expect(nonEmptyBody(saved, true)).toMatchObject({ revisionDate: '2026-03-05' });
	});
});
