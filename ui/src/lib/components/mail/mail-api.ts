// The mail screens' calls. Status, response and history live on the page's own path, not under
// /api/, but still go through the API client.
import { sendJson, type Reply } from '$lib/foundation/api';
import type { MailStatus } from './mail-display';
import type { StatusChange } from './types';

const enc = encodeURIComponent;

export interface MailScope {
	organisationId: string;
	projectId: string;
}

function pagePath({ organisationId, projectId }: MailScope, mailId: string): string {
	return `/${enc(organisationId)}/${enc(projectId)}/mail/${enc(mailId)}`;
}

/** PATCH the status; null removes it. */
export async function changeStatus(scope: MailScope, mailId: string, status: string | null): Promise<boolean> {
	try {
		return (await sendJson('PATCH', pagePath(scope, mailId), { status })).ok;
	} catch (caught) {
		console.error('[Mail Status]', caught);
		return false;
	}
}

/** PATCH the response and its due date (the date-time of midnight UTC of the chosen day). */
export async function changeResponse(scope: MailScope, mailId: string, response: string | null, responseDate: string | null): Promise<boolean> {
	try {
		return (await sendJson('PATCH', pagePath(scope, mailId), { response, responseDate })).ok;
	} catch (caught) {
		console.error('[Mail Response]', caught);
		return false;
	}
}

interface HistoryReply extends Reply {
	statusChanges?: StatusChange[];
}

/** The status changes of a mail, or null when they cannot be read. */
export async function statusHistory(scope: MailScope, mailId: string): Promise<StatusChange[] | null> {
	try {
		const { ok, reply } = await sendJson<HistoryReply>('GET', `${pagePath(scope, mailId)}/status-history`);
		return ok && Array.isArray(reply.statusChanges) ? reply.statusChanges : null;
	} catch (caught) {
		console.error('[Mail Status History]', caught);
		return null;
	}
}

/** The project's mail statuses, or null when they cannot be read. */
export async function projectStatuses({ organisationId, projectId }: MailScope): Promise<MailStatus[] | null> {
	try {
		const { ok, reply } = await sendJson('GET', `/api/mail/${enc(organisationId)}/${enc(projectId)}/statuses`);
		// The reply is a bare list; the client reads it as an object with numbered fields.
		if (!ok) return null;
		if (Array.isArray(reply)) return reply as MailStatus[];
		const list = (reply as { statuses?: unknown }).statuses;
		return Array.isArray(list) ? (list as MailStatus[]) : null;
	} catch (caught) {
		console.error('[Mail Statuses]', caught);
		return null;
	}
}

/** DELETE a draft from the drafts list. */
export async function deleteDraft({ organisationId, projectId }: MailScope, mailId: string): Promise<boolean> {
	try {
		return (await sendJson('DELETE', `/api/mail/${enc(organisationId)}/${enc(projectId)}/drafts/${enc(mailId)}`)).ok;
	} catch (caught) {
		console.error('[Mail Drafts]', caught);
		return false;
	}
}

/** DELETE a draft from its mail page: null when done, else the text to show. */
export async function deleteMail({ organisationId, projectId }: MailScope, mailId: string): Promise<string | null> {
	try {
		const { ok, reply } = await sendJson('DELETE', `/api/mail/${enc(organisationId)}/${enc(projectId)}/${enc(mailId)}`);
		return ok ? null : reply.message || 'Failed to delete mail';
	} catch (caught) {
		console.error('[Mail Page]', caught);
		return 'Failed to delete mail';
	}
}

export function mailBase({ organisationId, projectId }: MailScope): string {
	return `/${organisationId}/${projectId}/mail`;
}
