// The shapes the composition page reads from its page data and sends back.

export type LocalAttachment = { attachmentType: 'local'; name: string; size: number; type: string; key: string };
export type MailReferenceAttachment = { attachmentType: 'mail-reference'; name: string; referenceMailId: string };
export type DocumentReferenceAttachment = {
	attachmentType: 'document-reference';
	name: string;
	size?: number | null;
	referenceDocumentId: string;
};
export type MailAttachment = LocalAttachment | MailReferenceAttachment | DocumentReferenceAttachment;

export interface MailForm {
	mailType: string;
	/** Recipient entries, `{email}|{organisationUserId}`. */
	to: string[];
	cc: string[];
	response?: string;
	responseDate?: string;
	status?: string;
	subject: string;
	body: string;
	parentId?: string;
	isDraft: boolean;
	mailId?: string;
	customFields: Record<string, string>;
	attachments: MailAttachment[];
}

export interface NamedEntry {
	id: string;
	name: string;
	description?: string | null;
	isOrgLevel?: boolean;
}

export interface MailTypeEntry extends NamedEntry {
	customFieldCount?: number;
}

export interface MailStatusEntry extends NamedEntry {
	mailStatusStyle?: string | null;
}

export interface CustomField {
	id: string;
	name: string;
	fieldType: string;
	required: boolean | number;
}

export interface TextTemplate {
	id: string;
	name: string;
	description?: string | null;
	content: string;
	mailTypeIds?: string[] | null;
	userId?: string | null;
	projectId?: string | null;
	organisationId?: string | null;
}

export interface Signature {
	id: string;
	name: string;
	description?: string | null;
	content: string;
}

export interface PersonEntry {
	id: string;
	organisationUserId: string;
	email: string;
	firstName?: string | null;
	lastName?: string | null;
	avatarUrl?: string | null;
	avatarStorageKey?: string | null;
}

export interface OrganisationPeople {
	name: string;
	users: PersonEntry[];
}

export interface DistributionGroup {
	id: string;
	name: string;
	description?: string | null;
	memberCount: number;
}

export interface MailListItem {
	id: string;
	subject?: string | null;
	mailNumber?: string | null;
	[field: string]: unknown;
}

export interface DocumentRow {
	id: string;
	documentName?: string | null;
	documentNumber?: string | null;
	size?: number | null;
	revision?: string | null;
	discipline?: string | null;
	hasMail?: boolean;
	isOlderRevision?: boolean;
	obsolete?: number | boolean;
	[field: string]: unknown;
}

export interface TrailEntry {
	id: string;
	mailNumber?: string | null;
	subject?: string | null;
	body?: string | null;
	dateCreated?: string | null;
	mailType?: { name?: string | null } | null;
	status?: { name?: string | null } | null;
	fromUser?: { firstName?: string | null; lastName?: string | null; email?: string | null } | null;
	recipients?: { type?: string | null; user?: { firstName?: string | null; lastName?: string | null; email?: string | null } | null }[];
	response?: { name?: string | null } | null;
	responseDate?: string | null;
}

export interface ComposePageData {
	form?: { data?: Partial<MailForm> };
	mailTypes?: MailTypeEntry[];
	mailStatuses?: MailStatusEntry[];
	mailResponses?: NamedEntry[];
	usersByOrg?: OrganisationPeople[];
	distributionGroups?: DistributionGroup[];
	items?: MailListItem[];
	documents?: DocumentRow[];
	allDocuments?: DocumentRow[];
	mailTextTemplates?: TextTemplate[];
	mailSignatures?: Signature[];
	mailTrail?: TrailEntry[];
	hasOrgTemplates?: boolean;
	[field: string]: unknown;
}
