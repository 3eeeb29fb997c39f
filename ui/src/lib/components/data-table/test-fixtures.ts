import type { AddressStore } from './address';
import type { DataTableColumn } from './types';

export interface Doc {
	id: string;
	documentNumber: string;
	documentName: string;
	status: string;
	discipline: string;
	size: number | null;
	author: { name: string } | null;
	tags?: string[];
}

export const docs: Doc[] = [
	{ id: 'a', documentNumber: 'D-3', documentName: 'Roof plan', status: 'Approved', discipline: 'Civil', size: 2048, author: { name: 'Ada' } },
	{ id: 'b', documentNumber: 'D-1', documentName: 'Level 1', status: 'For Review', discipline: 'Architectural', size: null, author: null },
	{ id: 'c', documentNumber: 'D-2', documentName: 'Roof detail', status: 'Approved', discipline: 'Civil', size: 10, author: { name: 'Ben' } },
	{ id: 'd', documentNumber: 'D-4', documentName: 'Stair, east', status: 'Draft', discipline: '', size: 500, author: { name: 'Ada' } }
];

export const docColumns: DataTableColumn<Doc>[] = [
	{ id: 'select' },
	{ id: 'documentNumber', header: { label: 'Document Number', sortable: true } },
	{ id: 'documentName', header: 'Document Name' },
	{ id: 'status' },
	{ id: 'discipline' },
	{ id: 'size' },
	{ id: 'author' }
];

/** An address held in memory, recording every write. */
export function memoryAddress(query = ''): AddressStore & { writes: string[] } {
	let params = new URLSearchParams(query);
	const writes: string[] = [];
	return {
		writes,
		read: () => new URLSearchParams(params),
		write(next) {
			params = new URLSearchParams(next);
			writes.push(params.toString());
		}
	};
}
