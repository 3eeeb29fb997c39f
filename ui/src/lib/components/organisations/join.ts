// The data of the join-organisation dialog and the similar-organisations list.
import { sendJson, type Reply } from '$lib/foundation/api';
import { normaliseBusinessNumber } from './schemas';

export interface FoundOrganisation {
	id: string;
	name: string;
	businessNumber?: string | null;
	address?: { city?: string | null; state?: string | null; country?: string | null } | null;
	userIsMember?: boolean;
}

export interface JoinApplication {
	id: string;
	status: string;
	message?: string | null;
	adminResponse?: string | null;
	dateCreated?: string | null;
	organisationName?: string | null;
	organisation?: { id?: string; name?: string | null } | null;
}

/** City, state and country joined by commas, leaving out the missing ones. */
export function placeOf(organisation: FoundOrganisation): string {
	const address = organisation.address;
	return [address?.city, address?.state, address?.country].filter((part) => part && part.trim()).join(', ');
}

export function applicationOrganisation(application: JoinApplication): string {
	return application.organisation?.name ?? application.organisationName ?? 'Organisation';
}

const STATUS_LABELS: Record<string, string> = { pending: 'Pending', approved: 'Approved', rejected: 'Rejected', revoked: 'Revoked' };

/** Known statuses get their label; any other value is shown unchanged. */
export function statusLabel(status: string): string {
	return STATUS_LABELS[status] ?? status;
}

/** Day, short month, year, hour and minute in the "en-AU" locale. */
export function applicationDate(value: string | null | undefined): string {
	if (!value) return '';
	const date = new Date(value);
	if (Number.isNaN(date.getTime())) return '';
	return date.toLocaleString('en-AU', { day: 'numeric', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' });
}

/** The search address: each parameter only when it is not blank. */
export function joinSearchPath(fields: { name: string; businessNumber: string; country: string }): string {
	const query = new URLSearchParams();
	if (fields.name.trim()) query.set('name', fields.name.trim());
	const number = normaliseBusinessNumber(fields.businessNumber);
	if (number) query.set('businessNumber', number);
	if (fields.country.trim()) query.set('country', fields.country.trim());
	return `/api/organisations/search?${query}`;
}

/** Organisations like the one about to be created, the user's own included. Failures mean none. */
export async function similarOrganisations(name: string, businessNumber: string): Promise<FoundOrganisation[]> {
	const query = new URLSearchParams({ name: name.trim(), includeUserOrgs: 'true' });
	const number = normaliseBusinessNumber(businessNumber);
	if (number) query.set('businessNumber', number);
	try {
		const { ok, reply } = await sendJson<Reply & { organisations?: FoundOrganisation[] }>('GET', `/api/organisations/search?${query}`);
		return ok && Array.isArray(reply.organisations) ? reply.organisations : [];
	} catch (error) {
		console.error('[Create Organisation] similar search failed', error);
		return [];
	}
}
