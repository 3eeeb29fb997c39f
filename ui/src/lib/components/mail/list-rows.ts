// How the mail lists read their rows.
import type { DirectoryPerson } from '$lib/components/people/directory-types';
import type { ListAttachment, ListRecipient, MailListItem } from './types';

export function statusName(item: MailListItem): string | null {
	if (!item.status) return null;
	return typeof item.status === 'string' ? item.status : item.status.name;
}

/** A recipient's name: the name, else the e-mail. */
export function recipientName(recipient: ListRecipient): string {
	return recipient.name?.trim() || recipient.email?.trim() || '';
}

export function recipientsOfType(item: MailListItem, type: 'to' | 'cc'): ListRecipient[] {
	return (item.recipients ?? []).filter((recipient) => recipient.type === type);
}

/** The attachment groups of the inbox's hover card, in their order. */
export function attachmentGroups(attachments: readonly ListAttachment[]): { heading: string; items: ListAttachment[] }[] {
	const groups = [
		{ heading: 'Document References', items: attachments.filter((attachment) => attachment.type === 'document') },
		{ heading: 'Mail References', items: attachments.filter((attachment) => attachment.type === 'mail') },
		{ heading: 'Files', items: attachments.filter((attachment) => attachment.type !== 'document' && attachment.type !== 'mail') }
	];
	return groups.filter((group) => group.items.length > 0);
}

/** A person record for the user sheet, built from what a list cell shows. */
export function personFromCell(cell: {
	name?: string | null;
	email?: string | null;
	avatarUrl?: string | null;
	avatarStorageKey?: string | null;
	organisation?: string | null;
	organisationUserId?: string | null;
}): DirectoryPerson {
	const name = (cell.name ?? '').trim();
	const space = name.indexOf(' ');
	return {
		id: cell.organisationUserId ?? cell.email ?? name,
		organisationUserId: cell.organisationUserId ?? null,
		firstName: space < 0 ? name : name.slice(0, space),
		lastName: space < 0 ? '' : name.slice(space + 1),
		email: cell.email ?? '',
		avatarUrl: cell.avatarUrl ?? null,
		avatarStorageKey: cell.avatarStorageKey ?? null,
		organisation: cell.organisation ? { id: '', name: cell.organisation } : null
	};
}
