// The organisation creation request and its outcome.
import { failureText, sendJson, type Reply } from '$lib/foundation/api';
import { toast } from '$lib/foundation/toast';
import { normaliseBusinessNumber } from './schemas';
import type { AccountType } from './wizard.svelte';

export interface OrganisationForm {
	name: string;
	businessNumber: string;
	discipline: string;
	mailPrefix: string;
}

export const IDENTICAL_ORGANISATION = 'Unable to create organisation with identical details. Please modify the name or business number.';

export function emptyOrganisationForm(): OrganisationForm {
	return { name: '', businessNumber: '', discipline: '', mailPrefix: '' };
}

/** The body of POST /api/organisations. Discipline, prefix and payment belong to a host only. */
export function organisationRequest(
	form: OrganisationForm,
	accountType: AccountType,
	payment: { paymentMethodId?: string; promoCode?: string } = {}
): Record<string, string> {
	const body: Record<string, string> = {
		name: form.name.trim(),
		description: '',
		businessNumber: normaliseBusinessNumber(form.businessNumber),
		accountType
	};
	if (accountType === 'host') {
		if (form.discipline) body.discipline = form.discipline;
		if (form.mailPrefix.trim()) body.mailPrefix = form.mailPrefix.trim().toUpperCase();
		if (payment.paymentMethodId) body.paymentMethodId = payment.paymentMethodId;
		if (payment.promoCode) body.promoCode = payment.promoCode;
	}
	return body;
}

/** Sends the request; the new organisation's id, or null after a toast saying why not. */
export async function sendOrganisation(body: Record<string, string>): Promise<string | null> {
	try {
		const { ok, status, reply } = await sendJson<Reply & { data?: { id?: string } }>('POST', '/api/organisations', body);
		if (status === 409) {
			toast.error(IDENTICAL_ORGANISATION);
			return null;
		}
		const id = reply.data?.id;
		if (!ok || !id) {
			// A daily creation limit arrives as the reply's message.
			toast.error(reply.message || reply.error || 'Failed to create organisation');
			return null;
		}
		toast.success('Organisation created successfully');
		return id;
	} catch (error) {
		console.error('[Create Organisation]', error);
		toast.error('Failed to create organisation');
		return null;
	}
}

/** The guest's details step: a PATCH only when discipline or prefix is set. */
export async function saveOrganisationDetails(organisationId: string, form: OrganisationForm): Promise<boolean> {
	const body: Record<string, string> = {};
	if (form.discipline) body.discipline = form.discipline;
	if (form.mailPrefix.trim()) body.mailPrefix = form.mailPrefix.trim().toUpperCase();
	if (Object.keys(body).length === 0) return true;
	try {
		const { ok, reply } = await sendJson('PATCH', `/api/organisations/${encodeURIComponent(organisationId)}`, body);
		if (!ok) toast.error(failureText(reply, 'Failed to update organisation'));
		return ok;
	} catch (error) {
		console.error('[Create Organisation]', error);
		toast.error('Failed to update organisation');
		return false;
	}
}

export type PromoState = { status: 'none' } | { status: 'valid'; code: string; description: string } | { status: 'invalid'; error: string };

export async function validatePromo(code: string): Promise<PromoState> {
	try {
		const { ok, reply } = await sendJson<Reply & { valid?: boolean; description?: string }>('POST', '/api/billing/validate-promo', { code: code.trim() });
		if (ok && reply.valid) return { status: 'valid', code: code.trim(), description: reply.description || 'Discount applied' };
		if (!ok && reply.valid === undefined && !reply.error) return { status: 'invalid', error: 'Unable to validate code.' };
		return { status: 'invalid', error: reply.error || 'Invalid code.' };
	} catch (error) {
		console.error('[Create Organisation] promo check failed', error);
		return { status: 'invalid', error: 'Unable to validate code.' };
	}
}

/** `returnTo` is followed only when it is a path of this app. */
export function sameOriginPath(value: string | null | undefined): string | null {
	if (!value || !value.startsWith('/') || value.startsWith('//') || value.startsWith('/\\')) return null;
	return value;
}
