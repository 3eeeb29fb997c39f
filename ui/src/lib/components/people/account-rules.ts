// The form rules of the account and organisation creation flows. The backend checks again.
import { z } from 'zod';

/** The shape an address must have before it is looked up: text, an at sign, text, a dot, text. */
export const EMAIL_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function looksLikeEmail(text: string): boolean {
	return EMAIL_SHAPE.test(text.trim());
}

/** A business number as the organisation search compares it: no spaces, hyphens or dots. */
export function normaliseBusinessNumber(text: string): string {
	return text.replace(/[\s.-]/g, '');
}

const limited = (max: number, message: string) => z.string().trim().max(max, message);

function email(required: string) {
	return z
		.string()
		.trim()
		.min(1, required)
		.max(255, 'Email must be less than 255 characters')
		.regex(EMAIL_SHAPE, 'Please enter a valid email address');
}

function firstName(required: string) {
	return z.string().trim().min(1, required).max(100, 'First name must be less than 100 characters');
}

const lastName = limited(100, 'Last name must be less than 100 characters');
const jobTitle = limited(100, 'Job title must be less than 100 characters');

export const createAccountSchema = z.object({
	organisationId: z.string().min(1, 'Organisation is required'),
	email: email('Email is required'),
	firstName: firstName('First name is required'),
	lastName,
	jobTitle,
	templateId: z.string().min(1, 'Permission template is required')
});

export const addPersonSchema = z.object({
	email: email('Email is required'),
	firstName: limited(100, 'First name must be less than 100 characters'),
	lastName,
	jobTitle
});

export const organisationStepSchema = z.object({
	organisationName: z.string().trim().min(1, 'Organisation name is required').max(100, 'Organisation name must be less than 100 characters'),
	organisationDescription: limited(500, 'Description must be less than 500 characters'),
	businessNumber: limited(50, 'Business number must be less than 50 characters').refine((value) => value === '' || value.length >= 3, 'Business number must be at least 3 characters'),
	email: email('Director email is required'),
	firstName: firstName('Director first name is required'),
	lastName,
	jobTitle,
	templateId: z.string().min(1, 'Project permission template is required')
});

export const workerSchema = z.object({
	email: email('Worker email is required'),
	firstName: firstName('Worker first name is required'),
	lastName,
	jobTitle,
	templateId: z.string().min(1, 'Project permission template is required')
});
