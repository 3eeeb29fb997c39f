// The client-side form rules of sign-in, reset, verification and onboarding. The backend checks again.
import { z } from 'zod';

const base = z.string().min(8, 'Password must be at least 8 characters')
	.regex(/[A-Z]/, 'Password must contain at least one uppercase letter')
	.regex(/[a-z]/, 'Password must contain at least one lowercase letter')
	.regex(/[0-9]/, 'Password must contain at least one number');

const email = z.email('Invalid email address');

/** Signing in never judges the password's make-up: that applies only when a password is set. */
export const signInSchema = z.object({
	email,
	password: z.string().min(1, 'Password is required')
});

export const signUpSchema = z.object({
	email,
	password: base.regex(/[^A-Za-z0-9]/, 'Password must contain at least one special character')
});

export const resetPasswordSchema = z
	.object({ password: base, confirmPassword: z.string() })
	.refine((form) => form.password === form.confirmPassword, { message: "Passwords don't match", path: ['confirmPassword'] });

export const verifyEmailSchema = z.object({
	token: z.string().length(6, 'Verification code must be 6 digits')
});

const name = z.string().trim().min(2, 'Must be at least 2 characters');
export const onboardingNameSchema = z.object({ firstName: name, lastName: name });

export type FieldErrors = Record<string, string>;

/** The first message per field, or null when the form is valid. */
export function firstErrors(schema: z.ZodType, values: unknown): FieldErrors | null {
	const result = schema.safeParse(values);
	if (result.success) return null;
	const errors: FieldErrors = {};
	for (const issue of result.error.issues) {
		const field = String(issue.path[0] ?? 'form');
		errors[field] ??= issue.message;
	}
	return errors;
}

/** Every failing rule's message for one field, in order. */
export function allErrors(schema: z.ZodType, values: unknown, field: string): string[] {
	const result = schema.safeParse(values);
	if (result.success) return [];
	return result.error.issues.filter((issue) => issue.path[0] === field).map((issue) => issue.message);
}
