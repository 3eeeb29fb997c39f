import { imageFileName } from '$lib/components/images/crop';

export const STEPS = [
	{ id: 'name', label: 'Name', description: 'Tell us who you are', optional: false },
	{ id: 'details', label: 'Details', description: 'Optional profile information', optional: true },
	{ id: 'organisation', label: 'Organisation', description: 'Join or create an organisation', optional: true },
	{ id: 'welcome', label: 'Welcome', description: "You're all set!", optional: false }
] as const;

export type StepId = (typeof STEPS)[number]['id'];

export function startStep(query: string | null): number {
	const index = STEPS.findIndex((step) => step.id === query);
	return index >= 0 ? index : 0;
}

/** The profile fields sent on each forward move; empty optional fields are left out. */
export function profilePayload(fields: { firstName: string; lastName: string; jobTitle: string; phoneNumber: string }, complete: boolean) {
	const payload: Record<string, string | boolean> = { firstName: fields.firstName.trim(), lastName: fields.lastName.trim(), complete };
	if (fields.jobTitle.trim()) payload.jobTitle = fields.jobTitle.trim();
	if (fields.phoneNumber.trim()) payload.phoneNumber = fields.phoneNumber.trim();
	return payload;
}

/** The avatar's file name follows its type: png, webp, else jpg. */
export function avatarFileName(type: string): string {
	return imageFileName('avatar', type);
}

/** "/add-org" with the form-encoded way back to this step. */
export function createOrganisationAddress(plan: string | null): string {
	const query = new URLSearchParams({ returnTo: '/onboarding?step=organisation', inline: 'true' });
	if (plan) query.set('plan', plan);
	return `/add-org?${query}`;
}
