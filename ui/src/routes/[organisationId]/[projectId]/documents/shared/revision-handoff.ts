// The detail screen hands a new revision's file and the document's metadata to the upload
// screen. A File does not survive JSON (it turns into "{}"), so the file itself stays in this
// module's memory across the in-app navigation and only the metadata goes to session storage,
// where it also says which file it belongs to.

export const NEW_REVISION_KEY = 'newRevisionData';

export interface RevisionMetadata {
	documentNumber: string;
	title: string;
	typeId: string | null;
	disciplineId: string | null;
	statusId: string | null;
	authorOrganisationId: string | null;
	notes: string;
	revision: string;
}

interface StoredHandoff extends RevisionMetadata {
	file: { name: string; size: number; type: string };
}

export interface RevisionHandoff extends RevisionMetadata {
	file: File;
}

export type TakenHandoff = { kind: 'none' } | { kind: 'invalid' } | { kind: 'fileLost'; metadata: RevisionMetadata } | { kind: 'ready'; handoff: RevisionHandoff };

let heldFile: File | null = null;

export function handOverRevision(handoff: RevisionHandoff, storage: Storage = sessionStorage): void {
	const { file, ...metadata } = handoff;
	heldFile = file;
	const stored: StoredHandoff = { ...metadata, file: { name: file.name, size: file.size, type: file.type } };
	storage.setItem(NEW_REVISION_KEY, JSON.stringify(stored));
}

function isStoredHandoff(value: unknown): value is StoredHandoff {
	if (!value || typeof value !== 'object') return false;
	const record = value as Record<string, unknown>;
	const file = record.file as Record<string, unknown> | null | undefined;
	return typeof record.documentNumber === 'string' && !!file && typeof file.name === 'string';
}

/** Reads and removes the hand-off; the held file is released whatever the outcome. */
export function takeRevisionHandoff(storage: Storage = sessionStorage): TakenHandoff {
	const text = storage.getItem(NEW_REVISION_KEY);
	storage.removeItem(NEW_REVISION_KEY);
	const file = heldFile;
	heldFile = null;
	if (text === null) return { kind: 'none' };
	let parsed: unknown;
	try {
		parsed = JSON.parse(text);
	} catch {
		return { kind: 'invalid' };
	}
	if (!isStoredHandoff(parsed)) return { kind: 'invalid' };
	const { file: described, ...metadata } = parsed;
	// A reload between the two screens loses the memory but not the storage.
	if (!file || file.name !== described.name || file.size !== described.size) return { kind: 'fileLost', metadata };
	return { kind: 'ready', handoff: { ...metadata, file } };
}
