// Display rules of the mail screens: sizes, thread indentation, ZIP names, status styles,
// custom fields and the attachment shapes the mail page reads.
import { BADGE_STYLES, type BadgeStyle } from '$lib/components/ui/badge';
import { parseDateOnly, readDate } from '$lib/foundation/format/date';

const MEGABYTE = 1_048_576;

/** An attachment's size in the inbox: megabytes with two decimals from 1 MiB on, else whole kilobytes. */
export function attachmentSizeText(bytes: number): string {
	if (bytes >= MEGABYTE) return `${(bytes / MEGABYTE).toFixed(2)} MB`;
	return `${Math.round(bytes / 1024)} KB`;
}

/** A file chip's size on the mail page: whole kilobytes. */
export function kilobytesText(bytes: number): string {
	return `${Math.round(bytes / 1024)} KB`;
}

/** The indentation of a thread entry: half a rem a level, never more than three levels. */
export function threadIndent(level: number): string {
	const steps = Math.min(Math.max(Number.isFinite(level) ? level : 0, 0), 3);
	return `${steps * 0.5}rem`;
}

/** Today's local date as DDMMYY. */
export function ddmmyy(today: Date = new Date()): string {
	const pad = (n: number) => String(n).padStart(2, '0');
	return `${pad(today.getDate())}${pad(today.getMonth() + 1)}${pad(today.getFullYear() % 100)}`;
}

export type ZipKind = 'Attachments' | 'Documents';

/** "{DDMMYY} {mailNumber or id} {subject} - Attachments.zip" (or "- Documents.zip"). */
export function zipName(kind: ZipKind, mail: { id: string; mailNumber?: string | null; subject?: string | null }, today: Date = new Date()): string {
	const number = mail.mailNumber?.trim() || mail.id;
	return `${ddmmyy(today)} ${number} ${mail.subject ?? ''} - ${kind}.zip`;
}

/** The name a mail is printed to: "{subject} - Ostrel Mail.pdf". */
export function printName(subject: string | null | undefined): string {
	return `${subject ?? ''} - Ostrel Mail.pdf`;
}

export interface MailStatus {
	id: string;
	name: string;
	description?: string | null;
	isOrgLevel?: boolean;
	mailStatusStyle?: string | null;
}

function knownStyle(style: string | null | undefined): BadgeStyle | undefined {
	return BADGE_STYLES.find((known) => known === style);
}

/** A status name's style: that of the first project status of that name, else `secondary`. */
export function mailStatusStyle(statuses: readonly MailStatus[] | undefined, name: string | null | undefined): BadgeStyle {
	return knownStyle(statuses?.find((status) => status.name === name)?.mailStatusStyle) ?? 'secondary';
}

const DRAFT_STATUS_STYLES: Record<string, BadgeStyle> = {
	'N/A': 'secondary',
	Open: 'default',
	Closed: 'secondary',
	Pending: 'outline',
	'In Dispute': 'destructive',
	Archived: 'secondary',
	'On Hold': 'secondary',
	Urgent: 'destructive',
	'Under Review': 'outline',
	'Requires Approval': 'outline'
};

/** The drafts list draws statuses by a fixed table of names. */
export function draftStatusStyle(name: string | null | undefined): BadgeStyle {
	return (name && Object.hasOwn(DRAFT_STATUS_STYLES, name) ? DRAFT_STATUS_STYLES[name] : undefined) ?? 'secondary';
}

/** A body's text without tags, for hover cards and searching. */
export function plainText(html: string | null | undefined): string {
	return (html ?? '').replace(/<[^>]*>/g, '');
}

export interface CustomField {
	name: string;
	value: string | null;
	fieldType?: string | null;
}

const NUMBER_TEXT = /^\s*-?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?\s*$/i;

function asNumber(value: string): number | null {
	if (!NUMBER_TEXT.test(value)) return null;
	const number = Number(value);
	return Number.isFinite(number) ? number : null;
}

const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

/** "5 March 2025": day, long month and year. */
function dayMonthYear(date: Date): string {
	return `${date.getDate()} ${MONTHS[date.getMonth()]} ${date.getFullYear()}`;
}

/** A custom field's value as the mail page shows it; the raw text when it cannot be read as its kind. */
export function customFieldText(field: CustomField): string {
	const raw = field.value ?? '';
	if (field.fieldType === 'currency') {
		const number = asNumber(raw);
		return number === null ? raw : `$${new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(number)}`;
	}
	if (field.fieldType === 'number') {
		const number = asNumber(raw);
		return number === null ? raw : new Intl.NumberFormat('en-US', { maximumFractionDigits: 20 }).format(number);
	}
	if (field.fieldType === 'date') {
		const date = parseDateOnly(raw.slice(0, 10)) ?? readDate(raw);
		return date ? dayMonthYear(date) : raw;
	}
	return raw;
}

/** "January 5, 2025 at 3:04 PM". */
export function longDateAt(value: string | null | undefined): string {
	const date = readDate(value);
	if (!date) return '';
	const day = new Intl.DateTimeFormat('en-US', { month: 'long', day: 'numeric', year: 'numeric' }).format(date);
	const time = new Intl.DateTimeFormat('en-US', { hour: 'numeric', minute: '2-digit', hour12: true }).format(date);
	return `${day} at ${time}`;
}

/** A thread entry's date: "Mar 5, 3:04 PM". */
export function threadDate(value: string | null | undefined): string {
	const date = readDate(value);
	return date ? new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit', hour12: true }).format(date) : '';
}

/** A due date (a calendar day, however it is stored) as "5 March 2025". */
export function dueDateText(value: string | null | undefined): string {
	const day = typeof value === 'string' ? parseDateOnly(value.slice(0, 10)) : null;
	return day ? dayMonthYear(day) : '';
}

/** How many names a recipients cell shows before "and {n} more". */
export const SHOWN_RECIPIENTS = 2;

/** The names shown and how many more there are. */
export function recipientSummary(names: readonly string[]): { shown: string[]; more: number } {
	return { shown: names.slice(0, SHOWN_RECIPIENTS), more: Math.max(names.length - SHOWN_RECIPIENTS, 0) };
}

export type AttachmentKind = 'mail-reference' | 'document-reference' | 'local' | 'none';

export interface RawAttachment {
	id?: string;
	referenceType?: string | null;
	attachmentType?: string | null;
	referenceId?: string | null;
	storageKey?: string | null;
	key?: string | null;
	fileName?: string | null;
	name?: string | null;
	contentType?: string | null;
	type?: string | null;
	contentLength?: number | null;
	size?: number | null;
}

export interface MailAttachment {
	id: string;
	kind: AttachmentKind;
	referenceId: string | null;
	storageKey: string | null;
	name: string;
	contentType: string | null;
	size: number | null;
}

function first<T>(a: T | null | undefined, b: T | null | undefined): T | null {
	return a ?? b ?? null;
}

/** One shape for the attachment fields the replies name in two ways; the first name of each pair wins. */
export function readAttachment(raw: RawAttachment, at: number): MailAttachment {
	const kind = first(raw.referenceType, raw.attachmentType);
	return {
		id: raw.id ?? String(at),
		kind: kind === 'mail-reference' || kind === 'document-reference' || kind === 'local' ? kind : 'none',
		referenceId: first(raw.referenceId, null),
		storageKey: first(raw.storageKey, raw.key),
		name: first(raw.fileName, raw.name) ?? '',
		contentType: first(raw.contentType, raw.type),
		size: first(raw.contentLength, raw.size)
	};
}

export function isFile(attachment: MailAttachment): boolean {
	return attachment.kind === 'local' || attachment.kind === 'none';
}

const MAIL_ATTACHMENTS = 'mail-attachments/';

/** Where a file attachment's bytes come from. */
export function attachmentFilePath(storageKey: string): string {
	const encoded = (key: string) => key.split('/').map(encodeURIComponent).join('/');
	return storageKey.startsWith(MAIL_ATTACHMENTS)
		? `/api/files/mail-attachments/${encoded(storageKey.slice(MAIL_ATTACHMENTS.length))}`
		: `/api/files/storage/${encoded(storageKey)}`;
}
