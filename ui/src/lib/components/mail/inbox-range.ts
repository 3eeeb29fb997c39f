import { rangeTimes } from '$lib/components/data-table/filters';
import type { ColumnFilter } from '$lib/components/data-table';
import { loadMailPage } from './load';
import type { MailStatus } from './mail-display';
import type { MailListItem, MailType } from './types';

export interface InboxData {
	items: MailListItem[];
	mailStatuses: MailStatus[];
	mailTypes: MailType[];
}

export const emptyInbox = (): { inboxData: InboxData } => ({ inboxData: { items: [], mailStatuses: [], mailTypes: [] } });

/** The inbox's Date column; its range filter is read by the backend, not only by the table. */
export const INBOX_DATE_COLUMN = 'dateCreated';

export type DayRange = readonly [from: string, to: string];

function readable(from: string, to: string): boolean {
	const { start, end } = rangeTimes(from, to);
	return Number.isFinite(start) && Number.isFinite(end);
}

/** The Date range the page address carries (as the table writes it), or null. */
export function addressRange(params: URLSearchParams): DayRange | null {
	const parts = (params.get(`filter_${INBOX_DATE_COLUMN}`) ?? '').split(',');
	return parts.length === 2 && readable(parts[0], parts[1]) ? [parts[0], parts[1]] : null;
}

/** The Date range among the table's reported filters, or null. */
export function filtersRange(filters: readonly ColumnFilter[]): DayRange | null {
	const value = filters.find((filter) => filter.id === INBOX_DATE_COLUMN)?.value;
	if (!Array.isArray(value) || value.length !== 2) return null;
	const [from, to] = value.map(String);
	return readable(from, to) ? [from, to] : null;
}

/**
 * The inbox page-data query for a range: the first instant of its first day and the last
 * instant of its last day in the computer's own calendar, the days the Date column shows.
 * Empty without a range.
 */
export function inboxRangeQuery(range: DayRange | null): string {
	if (!range) return '';
	const { start, end } = rangeTimes(range[0], range[1]);
	const instant = (time: number) => encodeURIComponent(new Date(time).toISOString());
	return `?dateFrom=${instant(start)}&dateTo=${instant(end)}`;
}

/** How many of the newest mail the first read brings: more than the largest page shows. */
export const FIRST_READ_LIMIT = 100;

/**
 * The inbox's page data, narrowed to the Date column's range when there is one, in two reads.
 * A project's whole inbox can be megabytes: the newest mail comes first, for the first page, and
 * the whole inbox (packed, see `readPackedJson`) takes its place once it arrives. The whole read
 * waits for the first, which would otherwise share the server's time with it.
 */
export function readInbox(organisationId: string, projectId: string, range: DayRange | null) {
	const query = inboxRangeQuery(range);
	const first = loadMailPage<{ inboxData: InboxData }>(organisationId, projectId, `inbox${query ? `${query}&` : '?'}limit=${FIRST_READ_LIMIT}`, emptyInbox());
	const readWhole = () => loadMailPage<{ inboxData: InboxData }>(organisationId, projectId, `inbox${query}`, emptyInbox(), { packed: true });
	return { first, whole: first.then(readWhole, readWhole) };
}
