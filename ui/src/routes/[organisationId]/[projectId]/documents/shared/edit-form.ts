import { z } from 'zod';
import { dateOnlyValue } from '$lib/foundation/format/date';

/** The edit dialog's fields as typed; empty text travels as "", an empty date as null. */
export const editFormSchema = z.object({
	id: z.string().min(1),
	documentNumber: z.string().trim(),
	title: z.string().trim(),
	typeId: z.string().nullable(),
	revision: z.string().trim(),
	revisionDate: z.string().nullable(),
	statusId: z.string().nullable(),
	disciplineId: z.string().nullable(),
	authorOrganisationId: z.string().nullable(),
	notes: z.string()
});

export type EditForm = z.infer<typeof editFormSchema>;

export function emptyEditForm(id: string): EditForm {
	return {
		id,
		documentNumber: '',
		title: '',
		typeId: null,
		revision: '',
		revisionDate: null,
		statusId: null,
		disciplineId: null,
		authorOrganisationId: null,
		notes: ''
	};
}

function text(value: unknown): string {
	return typeof value === 'string' ? value : '';
}

function idOrNull(value: unknown): string | null {
	return typeof value === 'string' && value !== '' ? value : null;
}

/** The form from GET /api/documents/{id}; revision dates are cut to their calendar day. */
export function editFormFrom(id: string, data: Record<string, unknown>): EditForm {
	return {
		id,
		documentNumber: text(data.documentNumber),
		title: text(data.title),
		typeId: idOrNull(data.typeId),
		revision: text(data.revision),
		revisionDate: dateOnlyValue(data.revisionDate),
		statusId: idOrNull(data.statusId),
		disciplineId: idOrNull(data.disciplineId),
		authorOrganisationId: idOrNull(data.authorOrganisationId),
		notes: text(data.notes)
	};
}

/** The body of POST /api/documents/register: empty selections and date as null. */
export function registerBody(form: EditForm): Record<string, unknown> {
	const parsed = editFormSchema.parse(form);
	return { ...parsed, revisionDate: parsed.revisionDate || null };
}
