import { cleanup, render, screen } from '@testing-library/svelte';
import { afterEach, expect, it } from 'vitest';
import type { RegisterRow } from '$lib/components/documents/types';
import TempTable from './TempTable.svelte';

afterEach(cleanup);

const row: RegisterRow = {
	id: 'd1',
	documentNumber: 'DOC-1',
	documentName: 'Ground Floor Plan',
	fileName: 'a.pdf',
	revision: '1',
	status: 'Draft',
	discipline: 'General',
	type: 'Drawing',
	dateModified: '2026-03-05T04:00:00Z',
	dateCreated: '2026-03-05T04:00:00Z',
	revisionDate: '2026-03-04',
	organisation: 'Kestrel Engineering'
};

it('lists the register columns less the grouping: organisation and revision date included', () => {
	render(TempTable, { rows: [row], revisionHistory: {}, basePath: '/o/p/documents', bulkActions: [], menuItems: () => [], onReload: () => {}, onSelectionChange: () => {} });
	const headers = screen.getAllByRole('columnheader').map((cell) => cell.textContent?.trim()).filter(Boolean);
	expect(headers).toEqual(['Document Number', 'Document Name', 'Revision', 'Status', 'Discipline', 'Created By', 'Organisation', 'Date Modified', 'Revision Date', 'Type', 'Size']);
	expect(screen.getByText('Kestrel Engineering')).toBeTruthy();
});
