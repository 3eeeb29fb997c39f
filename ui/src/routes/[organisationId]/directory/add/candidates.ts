// People who may join the organisation, and how the page learns of one being added.
import { toast } from '$lib/foundation/toast';

export interface OrganisationCandidate {
	id: string;
	firstName?: string | null;
	lastName?: string | null;
	email: string;
	avatarUrl?: string | null;
	avatarStorageKey?: string | null;
	/** The organisation the person is active in, by name. */
	organisation?: string | { name?: string | null } | null;
	/** Every organisation the person belongs to, by name. */
	memberships?: string | (string | { name?: string | null })[] | null;
	dateCreated?: string | null;
}

function nameOf(value: string | { name?: string | null } | null | undefined): string {
	return typeof value === 'string' ? value : (value?.name ?? '');
}

export function activeOrganisation(candidate: OrganisationCandidate): string {
	return nameOf(candidate.organisation);
}

export function membershipNames(candidate: OrganisationCandidate): string {
	const memberships = candidate.memberships;
	if (typeof memberships === 'string') return memberships;
	return (memberships ?? []).map(nameOf).filter(Boolean).join(', ');
}

export type ToastKind = 'success' | 'error' | 'info' | 'warning';

/** A `toast` window event's detail, or null when it is not one the app shows. */
export function toastDetail(detail: unknown): { type: ToastKind; message: string } | null {
	if (!detail || typeof detail !== 'object') return null;
	const { type, message } = detail as { type?: unknown; message?: unknown };
	if (typeof message !== 'string' || !['success', 'error', 'info', 'warning'].includes(String(type))) return null;
	return { type: type as ToastKind, message };
}

/** Shows a toast the way the window event asks; the text is plain. */
export function showToast(detail: unknown): void {
	const parsed = toastDetail(detail);
	if (parsed) toast[parsed.type](parsed.message);
}
