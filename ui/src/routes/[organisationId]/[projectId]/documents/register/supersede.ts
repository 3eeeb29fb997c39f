// The bookkeeping of the bulk supersede dialog: which file goes to which document.
import { nextRevision } from '../shared/next-revision';
import { dateOnlyAsDateTime, toDateOnly } from '$lib/foundation/format/date';
import type { OptionEntry, RegisterRow } from '$lib/components/documents/types';

export interface SupersedeEntry {
	row: RegisterRow;
	newRevision: string;
	date: string;
	statusId: string | null;
	disciplineId: string | null;
	file: File | null;
}

function idByName(options: readonly OptionEntry[], name: string | null | undefined): string | null {
	return options.find((option) => option.name === name)?.id ?? null;
}

export function supersedeEntries(
	rows: readonly RegisterRow[],
	statuses: readonly OptionEntry[],
	disciplines: readonly OptionEntry[],
	now: Date = new Date()
): SupersedeEntry[] {
	return rows.map((row) => ({
		row,
		newRevision: nextRevision(row.revision),
		date: toDateOnly(now),
		statusId: idByName(statuses, row.status),
		disciplineId: idByName(disciplines, row.discipline),
		file: null
	}));
}

/** Status and discipline once the option lists arrive, without touching the user's choices. */
export function presetLists(entries: SupersedeEntry[], statuses: readonly OptionEntry[], disciplines: readonly OptionEntry[]): SupersedeEntry[] {
	return entries.map((entry) => ({
		...entry,
		statusId: entry.statusId ?? idByName(statuses, entry.row.status),
		disciplineId: entry.disciplineId ?? idByName(disciplines, entry.row.discipline)
	}));
}

/** Pool files go, in order, to the documents without a file; the rest stay in the pool. */
export function assignPool(entries: SupersedeEntry[], files: readonly File[]): { entries: SupersedeEntry[]; pool: File[] } {
	const waiting = [...files];
	const next = entries.map((entry) => (entry.file || waiting.length === 0 ? entry : { ...entry, file: waiting.shift() ?? null }));
	return { entries: next, pool: waiting };
}

/** Dragging a file onto another document swaps the two, or moves it to an empty slot. */
export function swapFiles(entries: SupersedeEntry[], from: number, to: number): SupersedeEntry[] {
	if (from === to) return entries;
	const next = entries.map((entry) => ({ ...entry }));
	const moving = next[from].file;
	next[from].file = next[to].file;
	next[to].file = moving;
	return next;
}

export function supersedeRefusal(entries: readonly SupersedeEntry[]): string | null {
	const assigned = entries.filter((entry) => entry.file !== null).length;
	if (assigned === 0) return 'Please assign at least one file to a document';
	if (assigned < entries.length) return `Please assign files to all ${entries.length} documents`;
	return null;
}

/** The chosen day, else today in the computer's own calendar, as an ISO date-time that keeps the day. */
export function revisionDateTime(date: string, now: Date = new Date()): string {
	return dateOnlyAsDateTime(date || toDateOnly(now));
}

export function createBody(
	entry: SupersedeEntry,
	documentId: string,
	types: readonly OptionEntry[],
	organisationId: string
): Record<string, unknown> {
	return {
		documentId,
		documentNumber: entry.row.documentNumber,
		title: entry.row.documentName,
		revision: entry.newRevision,
		typeId: idByName(types, entry.row.type),
		statusId: entry.statusId,
		disciplineId: entry.disciplineId,
		authorOrganisationId: entry.row.organisationId ?? null,
		notes: '',
		revisionDate: revisionDateTime(entry.date),
		registered: 1,
		organisationId
	};
}
