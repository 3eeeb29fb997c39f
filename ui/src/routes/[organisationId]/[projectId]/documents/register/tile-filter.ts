// Search, filters and grouping of the tile view, which has its own controls beside the list's table.
import type { DataTableColumn } from '$lib/components/data-table';
import type { RegisterRow } from '$lib/components/documents/types';

export const TILE_SEARCH_COLUMN = 'tileSearch';

/**
 * What the tiles can be filtered and grouped by: the register's filterable columns, plus a
 * hidden search column over file name, title and number (separated so a search never spans two).
 */
export const TILE_COLUMNS: (DataTableColumn<RegisterRow> & { header: string })[] = [
	{ id: 'documentNumber', header: 'Document Number', enableGrouping: false },
	{ id: 'documentName', header: 'Document Name', enableGrouping: false },
	{ id: 'revision', header: 'Revision' },
	{ id: 'status', header: 'Status' },
	{ id: 'discipline', header: 'Discipline' },
	{ id: 'organisation', header: 'Organisation' },
	{ id: 'dateModified', header: 'Date Modified', enableGrouping: false },
	{ id: 'revisionDate', header: 'Revision Date', enableGrouping: false },
	{ id: 'type', header: 'Type' },
	{ id: 'size', header: 'Size', enableGrouping: false },
	{
		id: TILE_SEARCH_COLUMN,
		header: 'Search',
		enableColumnFilter: false,
		enableGrouping: false,
		enableHiding: false,
		accessor: (row) => [row.fileName, row.documentName, row.documentNumber].map((value) => value ?? '').join('\u0000')
	}
];

export interface TileGroup {
	key: string;
	rows: RegisterRow[];
}

/** Groups ordered by their key text; empty values go under "No Value". */
export function groupTiles(rows: readonly RegisterRow[], column: keyof RegisterRow): TileGroup[] {
	const groups = new Map<string, RegisterRow[]>();
	for (const row of rows) {
		const raw = row[column];
		const key = raw === null || raw === undefined || raw === '' ? 'No Value' : String(raw);
		groups.set(key, [...(groups.get(key) ?? []), row]);
	}
	return [...groups.entries()].sort(([a], [b]) => a.localeCompare(b)).map(([key, members]) => ({ key, rows: members }));
}
