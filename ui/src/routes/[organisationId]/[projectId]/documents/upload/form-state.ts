// The two copies of a document's form (the edit and the last saved state) and what differs.
import { dateOnlyValue } from '$lib/foundation/format/date';
import type { DocumentFormData } from '$lib/components/documents/types';

export type FormData = Pick<
	DocumentFormData,
	'documentNumber' | 'title' | 'typeId' | 'revision' | 'revisionDate' | 'statusId' | 'disciplineId' | 'authorOrganisationId' | 'notes'
> & { id: string; documentId: string; fileName: string };

export const TRACKED_FIELDS = ['documentNumber', 'title', 'typeId', 'revision', 'statusId', 'disciplineId', 'authorOrganisationId', 'notes'] as const;
export const FORM_FIELDS = [...TRACKED_FIELDS, 'revisionDate'] as const;
export type FormField = (typeof FORM_FIELDS)[number];

function text(value: unknown): string {
	return typeof value === 'string' ? value : value === null || value === undefined ? '' : String(value);
}

function nullable(value: unknown): string | null {
	return typeof value === 'string' && value !== '' ? value : null;
}

export function formFromReply(documentId: string, data: Record<string, unknown>): FormData {
	return {
		id: text(data.id) || documentId,
		documentId,
		documentNumber: text(data.documentNumber),
		title: text(data.title),
		typeId: nullable(data.typeId),
		revision: text(data.revision),
		revisionDate: dateOnlyValue(data.revisionDate),
		statusId: nullable(data.statusId),
		disciplineId: nullable(data.disciplineId),
		authorOrganisationId: nullable(data.authorOrganisationId),
		notes: text(data.notes),
		fileName: text(data.fileName)
	};
}

function same(a: unknown, b: unknown): boolean {
	return (a ?? '') === (b ?? '');
}

/** The fields that differ; the details form also compares the revision date. */
export function changedFields(current: FormData, saved: FormData, withDate = true): FormField[] {
	const fields: readonly FormField[] = withDate ? FORM_FIELDS : TRACKED_FIELDS;
	return fields.filter((field) => !same(current[field], saved[field]));
}

/** The details form's save: empty text as "", empty selections and date as null. */
export function fullSaveBody(form: FormData): Record<string, unknown> {
	return {
		id: form.documentId,
		documentNumber: form.documentNumber ?? '',
		title: form.title ?? '',
		typeId: form.typeId || null,
		revision: form.revision ?? '',
		revisionDate: form.revisionDate || null,
		statusId: form.statusId || null,
		disciplineId: form.disciplineId || null,
		authorOrganisationId: form.authorOrganisationId || null,
		notes: form.notes ?? ''
	};
}

/** The grid's saves: the identifier and only the fields that hold something. */
export function nonEmptyBody(form: FormData, withDate: boolean): Record<string, unknown> {
	const body: Record<string, unknown> = { id: form.documentId };
	for (const field of withDate ? FORM_FIELDS : TRACKED_FIELDS) {
		const value = form[field];
		if (value !== null && value !== undefined && value !== '') body[field] = value;
	}
	return body;
}

/** "Failed documents: a, b" for a partial grid save. */
export function failedIdsText(ids: readonly string[] | undefined): string {
	return `Failed documents: ${(ids ?? []).join(', ')}`;
}
