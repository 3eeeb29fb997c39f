// Search and grouping of the tile view, which has its own controls beside the list's table.
import type { RegisterRow } from '../shared/types';

export function matchesSearch(row: RegisterRow, text: string): boolean {
	const wanted = text.trim().toLowerCase();
	if (!wanted) return true;
	return [row.fileName, row.documentName, row.documentNumber].some((value) => (value ?? '').toLowerCase().includes(wanted));
}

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
