import { plainText } from '$lib/components/mail/mail-display';
import type { MailAttachment, MailForm, TextTemplate } from './compose-types';

export const SUBJECT_LIMIT = 200;

export const FormMessages = {
	mailType: 'Please select a mail type',
	to: 'At least one recipient is required',
	subjectRequired: 'Subject is required',
	subjectTooLong: 'Subject cannot exceed 200 characters',
	responseDate: 'Invalid date format. Must be YYYY-MM-DD or ISO8601'
} as const;

export type FormErrors = Partial<Record<'mailType' | 'to' | 'subject' | 'responseDate', string>>;

// Year-month-day, optionally followed by a time part after a T.
const RESPONSE_DATE = /^\d{4}-\d{2}-\d{2}(T.*)?$/;

/** The form's rules; an empty result means the mail may be sent or saved. */
export function validateForm(form: MailForm): FormErrors {
	const errors: FormErrors = {};
	if (!form.mailType) errors.mailType = FormMessages.mailType;
	if (form.to.length === 0) errors.to = FormMessages.to;
	if (form.subject.trim() === '') errors.subject = FormMessages.subjectRequired;
	else if (form.subject.length > SUBJECT_LIMIT) errors.subject = FormMessages.subjectTooLong;
	if (form.responseDate && !RESPONSE_DATE.test(form.responseDate)) errors.responseDate = FormMessages.responseDate;
	return errors;
}

/** A form as the page starts it: the page data's values over the defaults. */
export function initialForm(data: Partial<MailForm> | undefined): MailForm {
	return {
		mailType: data?.mailType ?? '',
		to: [...(data?.to ?? [])],
		cc: [...(data?.cc ?? [])],
		response: data?.response ?? undefined,
		responseDate: data?.responseDate ?? undefined,
		status: data?.status ?? undefined,
		subject: data?.subject ?? '',
		body: data?.body ?? '',
		parentId: data?.parentId ?? undefined,
		isDraft: data?.isDraft ?? false,
		mailId: data?.mailId ?? undefined,
		customFields: { ...(data?.customFields ?? {}) },
		attachments: [...(data?.attachments ?? [])]
	};
}

/** Whether an HTML body has any text once its tags are removed. */
function hasBodyText(html: string): boolean {
	return plainText(html).trim() !== '';
}

/** What the baseline records; it never holds a status, so a chosen status always counts as a change. */
export function baselineOf(form: MailForm): string {
	const { mailType, to, cc, subject, responseDate, body, attachments } = form;
	return JSON.stringify({ mailType, to, cc, subject, responseDate, body, attachments });
}

function snapshotOf(form: MailForm): string {
	const { mailType, to, cc, subject, responseDate, status, body, attachments } = form;
	return JSON.stringify({ mailType, to, cc, subject, responseDate, status, body, attachments });
}

function hasContent(form: MailForm): boolean {
	return Boolean(
		form.mailType ||
			form.to.length ||
			form.cc.length ||
			form.subject ||
			form.responseDate ||
			form.status ||
			hasBodyText(form.body) ||
			form.attachments.length
	);
}

/** Whether leaving the page would lose something. */
export function isChanged(form: MailForm, baseline: string): boolean {
	return hasContent(form) && snapshotOf(form) !== baseline;
}

/**
 * Whether the autosave timer should store the mail now. A mail already stored as a draft is
 * stored again only when it has something beyond type, To and subject; so an empty stored
 * draft is never saved over and over.
 */
export function shouldAutosave(form: MailForm, state: { submitting: boolean; draftId: string | null }): boolean {
	if (state.submitting) return false;
	if (!form.mailType || form.to.length === 0 || form.subject.trim() === '') return false;
	const more = form.cc.length > 0 || Boolean(form.responseDate) || Boolean(form.status) || hasBodyText(form.body) || form.attachments.length > 0;
	return more || state.draftId === null;
}

/** A text template applies with no type chosen, when it names no types, or when it names the chosen one. */
export function templateApplies(template: Pick<TextTemplate, 'mailTypeIds'>, mailType: string): boolean {
	if (!mailType) return true;
	const ids = template.mailTypeIds;
	return !ids || ids.length === 0 || ids.includes(mailType);
}

export function templateScope(template: Pick<TextTemplate, 'userId' | 'projectId' | 'organisationId'>): string {
	if (template.userId) return 'User';
	if (template.projectId) return 'Project';
	if (template.organisationId) return 'Organisation';
	return 'Unknown';
}

/** Removing an attachment drops every attachment of that name. */
export function withoutAttachmentNamed(attachments: readonly MailAttachment[], name: string): MailAttachment[] {
	return attachments.filter((attachment) => attachment.name !== name);
}

/** The draft id a save reply hands back: its own field, else the `edit` parameter of where it redirects. */
export function draftIdFromReply(reply: { redirectTo?: unknown; mailId?: unknown; draftId?: unknown }): string | null {
	for (const field of [reply.draftId, reply.mailId]) if (typeof field === 'string' && field !== '') return field;
	if (typeof reply.redirectTo !== 'string') return null;
	const query = reply.redirectTo.split('?')[1]?.split('#')[0] ?? '';
	return new URLSearchParams(query).get('edit') || null;
}

/** The submit address for an action; a draft save names the draft it stores over. */
export function submitPath(projectId: string, action: 'send' | 'draft', draftId: string | null): string {
	const base = `/api/projects/${encodeURIComponent(projectId)}/mail?action=${action}`;
	return action === 'draft' && draftId ? `${base}&edit=${encodeURIComponent(draftId)}` : base;
}
