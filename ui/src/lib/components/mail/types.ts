// The shapes of the mail screens' page data.
import type { PersonPicture } from '$lib/foundation/person';
import type { MailStatus } from './mail-display';

export interface ListRecipient extends PersonPicture {
	name?: string | null;
	email?: string | null;
	dateJoined?: string | null;
	organisation?: string | null;
	organisationUserId?: string | null;
	type: 'to' | 'cc' | string;
}

export interface ListAttachment {
	name: string;
	size?: number | null;
	type?: string | null;
	key?: string | null;
}

/** A row of the inbox or the drafts list. */
export interface MailListItem {
	id: string;
	mailNumber?: string | null;
	subject?: string | null;
	body?: string | null;
	dateCreated?: string | null;
	fromName?: string | null;
	fromEmail?: string | null;
	fromOrganisation?: string | null;
	organisationUserId?: string | null;
	fromUser?: PersonPicture | null;
	recipients?: ListRecipient[];
	type?: string | null;
	/** The inbox carries the status record, the drafts list its name. */
	status?: { id: string; name: string } | string | null;
	attachments?: ListAttachment[];
}

export interface MailType {
	id: string;
	name: string;
	description?: string | null;
	isOrgLevel?: boolean;
	customFieldCount?: number;
}

export interface MailResponse {
	id: string;
	name: string;
	description?: string | null;
	isOrgLevel?: boolean;
}

export interface NamedRef {
	id: string;
	name: string;
}

export interface MailPerson extends PersonPicture {
	firstName?: string | null;
	lastName?: string | null;
	email?: string | null;
	dateCreated?: string | null;
	organisation?: string | null;
	organisationLogoUrl?: string | null;
	organisationUserId?: string | null;
}

export interface MailRecipient {
	type: 'to' | 'cc' | string;
	user: MailPerson | null;
}

export interface ThreadEntry {
	id: string;
	subject?: string | null;
	fromUser?: MailPerson | null;
	status?: NamedRef | null;
	mailType?: NamedRef | null;
	isDraft?: number | boolean | null;
	dateCreated?: string | null;
	level?: number | null;
	children?: ThreadEntry[];
}

export interface MailItem {
	id: string;
	mailNumber?: string | null;
	subject?: string | null;
	body?: string | null;
	dateCreated?: string | null;
	isDraft?: number | boolean | null;
	responseDate?: string | null;
}

export interface EarlierMail {
	mail: MailItem;
	mailType?: NamedRef | null;
	status?: NamedRef | null;
	response?: NamedRef | null;
	fromUser?: MailPerson | null;
	recipients?: MailRecipient[];
	attachments?: import('./mail-display').RawAttachment[];
}

export interface MailPageData {
	mailItem: MailItem | null;
	mailType: NamedRef | null;
	status: NamedRef | null;
	response: NamedRef | null;
	fromUser: MailPerson | null;
	recipients: MailRecipient[];
	attachments: import('./mail-display').RawAttachment[];
	customFields: import('./mail-display').CustomField[];
	mailStatuses: MailStatus[];
	mailResponses: MailResponse[];
	project: { name?: string | null; address?: { street?: string | null; city?: string | null; stateAndCountry?: string | null } | null; logo?: string | null } | null;
	mailThread: ThreadEntry | ThreadEntry[] | null;
	parentMailItems: EarlierMail[];
}

export interface StatusChange {
	id: string;
	statusName: string;
	dateCreated: string;
	user?: { firstName?: string | null; lastName?: string | null; email?: string | null } | null;
	organisation?: { name?: string | null } | null;
}
