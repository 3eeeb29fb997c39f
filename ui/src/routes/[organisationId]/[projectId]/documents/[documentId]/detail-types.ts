import { formatDateWith, isDateOnly, readDate } from '$lib/foundation/format/date';

export interface DetailMetadata {
	registered?: number;
	documentNumber?: string;
	title?: string;
	type?: string;
	discipline?: string;
	status?: string;
	notes?: string;
	revision?: string;
	revisionDate?: string | null;
	dateCreated?: string;
	dateModified?: string;
}

export interface DetailFile {
	id: string;
	fileName?: string;
	contentType?: string;
	contentLength?: number;
}

export interface DocumentDetail {
	document?: DetailFile;
	metadata?: DetailMetadata;
	author?: { firstName?: string; lastName?: string; email?: string; avatarUrl?: string | null; avatarStorageKey?: string } | null;
	authorOrganisation?: { id?: string; name?: string } | null;
}

export interface DetailRevision {
	document: DetailFile;
	metadata: DetailMetadata;
	hasMail?: boolean;
}

export interface MailReference {
	mailItem: { id: string; mailNumber?: string; subject?: string; dateCreated?: string };
	fromUser?: { firstName?: string; lastName?: string; email?: string; name?: string } | null;
	fromOrganisation?: { name?: string } | null;
}

/** "Mar 5, 3:04 PM"; a date-only revision date has no time to show: "Mar 5". */
export function revisionCardDate(value: string | null | undefined): string {
	if (!readDate(value)) return '';
	if (isDateOnly(value)) return formatDateWith(value, { month: 'short', day: 'numeric' });
	return formatDateWith(value, { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit', hour12: true });
}

/** "05/03/2026, 15:04" */
export function mailDate(value: string | null | undefined): string {
	if (!value) return '';
	const date = new Date(value);
	if (Number.isNaN(date.getTime())) return '';
	return new Intl.DateTimeFormat('en-GB', { day: '2-digit', month: '2-digit', year: 'numeric', hour: '2-digit', minute: '2-digit', hour12: false }).format(date);
}

