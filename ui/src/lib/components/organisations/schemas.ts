// The form rules of organisation and project set-up, mirroring the server's checks. The backend
// checks again and its field errors land on the same fields.
import { z } from 'zod';

// A field the form may leave out entirely counts as empty.
const optional = (max: number, message?: string) => z.string().trim().max(max, message).default('');

/** Blanks, hyphens and full stops are not part of a business number. */
export function normaliseBusinessNumber(value: string): string {
	return value.replace(/[\s.-]/g, '');
}

export const organisationNameSchema = z.object({
	name: z
		.string()
		.trim()
		.min(2, 'Organisation name must be at least 2 characters.')
		.max(50, 'Organisation name must be less than 50 characters.'),
	businessNumber: optional(50, 'Business number must be less than 50 characters.')
});

export const mailPrefixSchema = z.object({ mailPrefix: optional(10) });

export const projectNameSchema = z.object({
	name: z
		.string()
		.trim()
		.min(2, 'Project name must be at least 2 characters.')
		.max(50, 'Project name must be less than 50 characters.')
});

const DATE = /^\d{4}-\d{2}-\d{2}$/;

/** A `YYYY-MM-DD` text naming a day that exists (no 31 February). */
export function isRealDate(value: string): boolean {
	if (!DATE.test(value)) return false;
	const [year, month, day] = value.split('-').map(Number);
	const date = new Date(Date.UTC(year, month - 1, day));
	return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

const optionalDate = z
	.string()
	.trim()
	.default('')
	.refine((value) => value === '' || isRealDate(value), 'Please select a valid date.');

export const projectInfoSchema = z
	.object({
		name: z
			.string()
			.trim()
			.min(2, 'Project name must be at least 2 characters.')
			.max(100, 'Project name must be less than 100 characters.'),
		description: optional(500),
		projectCode: optional(50),
		projectValue: optional(50).refine((value) => value === '' || /^\d+(\.\d+)?$/.test(value), 'Please enter a valid amount.'),
		projectType: optional(50),
		projectStatus: optional(50),
		projectStage: optional(50),
		projectCategory: optional(50),
		projectCurrency: optional(5),
		projectStartDate: optionalDate,
		projectEndDate: optionalDate,
		projectOwner: optional(100),
		projectManager: optional(100)
	})
	.refine(
		// Dates of the same form compare as text.
		(form) => !form.projectStartDate || !form.projectEndDate || form.projectEndDate >= form.projectStartDate,
		{ message: 'End date cannot be before start date', path: ['projectEndDate'] }
	);

const addressFields = {
	streetAddress1: optional(200),
	streetAddress2: optional(200),
	city: optional(100),
	state: optional(100),
	postalCode: optional(20),
	country: optional(50)
};

export const projectAddressSchema = z.object({
	...addressFields,
	projectTimeZone: optional(50),
	projectLatitude: optional(20),
	projectLongitude: optional(20)
});

export const organisationInfoSchema = z.object({
	name: z
		.string()
		.trim()
		.min(2, 'Organisation name must be at least 2 characters.')
		.max(100, 'Organisation name must be less than 100 characters.'),
	description: optional(500),
	businessNumber: optional(50),
	discipline: optional(100)
});

export const organisationOfficeSchema = z.object({
	name: z
		.string()
		.trim()
		.min(2, 'Office name must be at least 2 characters.')
		.max(100, 'Office name must be less than 100 characters.'),
	...addressFields
});

/** Every text trimmed; an optional field left empty travels as null. */
export function formPayload(values: Record<string, string | null | undefined>, required: readonly string[] = ['name']): Record<string, string | null> {
	const payload: Record<string, string | null> = {};
	for (const [field, value] of Object.entries(values)) {
		const trimmed = (value ?? '').trim();
		payload[field] = trimmed === '' && !required.includes(field) ? null : trimmed;
	}
	return payload;
}

/** The first message of each field the backend refused. */
export function serverFieldErrors(errors: Record<string, string[] | undefined> | undefined): Record<string, string> {
	const result: Record<string, string> = {};
	for (const [field, messages] of Object.entries(errors ?? {})) if (messages?.[0]) result[field] = messages[0];
	return result;
}
