import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, expect, it } from 'vitest';
import type { RegisterRow } from '$lib/components/documents/types';
import TileView from './TileView.svelte';

afterEach(cleanup);

const row = { id: 'd1', documentNumber: 'A-101', documentName: 'Ground Floor Plan', fileName: 'a.dwg', revision: 'B' } as RegisterRow;

function show(rows: RegisterRow[]) {
	render(TileView, { rows, organisationId: 'o', projectId: 'p', bulkActions: [], onOpen: () => {}, onReload: () => {} });
}

it('an empty register says so, as the list view does', () => {
	show([]);
	expect(screen.getByText('No results.')).toBeTruthy();
});

it('a search that matches no tile says so', async () => {
	show([row]);
	expect(screen.getByText('A-101')).toBeTruthy();
	await fireEvent.input(screen.getByRole('textbox', { name: 'Search' }), { target: { value: 'nothing like it' } });
	expect(await screen.findByText('No results match your search criteria.')).toBeTruthy();
});
