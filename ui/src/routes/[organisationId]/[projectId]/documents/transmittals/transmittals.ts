// The transmittal matrix's texts and its address.
import { counted } from '$lib/foundation/counted';
import { readDate } from '$lib/foundation/format/date';

export interface TransmittalRevision {
	revision: string;
	documentId?: string | null;
}

export interface TransmittalRow {
	documentNumber: string;
	title: string;
	revisions: Record<string, TransmittalRevision | undefined>;
}

export interface TransmittalsData {
	availableOrganisations: { id: string; name: string }[];
	selectedOrganisationId: string | null;
	organisationName: string;
	mailTypes: { id: string; name: string }[];
	selectedMailTypes: string[];
	mailNumbers: string[];
	mailNumbersInfo: { mailNumber: string; mailId: string; dateCreated?: string | null }[];
	transmittals: TransmittalRow[];
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** A column's date as "05-Mar-2026"; today when the mail has none. */
export function columnDate(value: string | null | undefined, today: Date = new Date()): string {
	const date = readDate(value) ?? today;
	return `${String(date.getDate()).padStart(2, '0')}-${MONTHS[date.getMonth()]}-${date.getFullYear()}`;
}

/** The page-data query: `organisation` and `mailTypes`, left out when empty. */
export function transmittalsQuery(organisation: string | null, mailTypes: readonly string[]): string {
	const query = new URLSearchParams();
	if (organisation) query.set('organisation', organisation);
	if (mailTypes.length > 0) query.set('mailTypes', mailTypes.join(','));
	const text = query.toString();
	return text ? `?${text}` : '';
}

/** The mail-type filter's button. */
export function filterLabel(selected: readonly string[], mailTypes: readonly { id: string; name: string }[]): string {
	if (selected.length === 0) return 'All Mail Types';
	if (selected.length === 1) return mailTypes.find((type) => type.id === selected[0])?.name ?? '1 selected';
	return `${selected.length} selected`;
}

/** "Showing {n} document{s} across {m} mail item{s} for {organisation}." with the filter's names. */
export function summaryText(documents: number, mails: number, organisation: string, selected: readonly string[], mailTypes: readonly { id: string; name: string }[]): string {
	const names = selected.map((id) => mailTypes.find((type) => type.id === id)?.name ?? id);
	const filter = names.length > 0 ? ` (filtered by ${names.join(', ')})` : '';
	return `Showing ${counted('{count} document{s}', documents)} across ${counted('{count} mail item{s}', mails)} for ${organisation}${filter}.`;
}
