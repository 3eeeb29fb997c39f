// An invitation to administer an organisation: what it asks, and accepting it.
import { sendJson, type Reply } from '$lib/foundation/api';

export interface InvitationDetails extends Reply {
	organisationName?: string;
	projectName?: string | null;
	invitedBy?: string | null;
}

export const INVALID_INVITATION = 'This invitation is invalid or has expired';

export type InvitationState =
	| { status: 'loading' }
	| { status: 'open'; details: InvitationDetails }
	| { status: 'invalid'; text: string };

/** What the token asks; a refused or failed read is an invalid invitation with the reply's text. */
export async function readInvitation(token: string): Promise<InvitationState> {
	if (!token) return { status: 'invalid', text: 'This invitation link is incomplete. Open the link from your invitation e-mail again.' };
	try {
		const { ok, reply } = await sendJson<InvitationDetails>('GET', `/api/directory/invitations?token=${encodeURIComponent(token)}`);
		if (ok && reply.success && reply.organisationName) return { status: 'open', details: reply };
		return { status: 'invalid', text: reply.error || INVALID_INVITATION };
	} catch (error) {
		console.error('[Invitation]', error);
		return { status: 'invalid', text: 'Could not read the invitation. Check your connection and try again.' };
	}
}

/** The sentence that says who asks what. */
export function invitationText(details: InvitationDetails): string {
	const who = details.invitedBy ? `${details.invitedBy} named you` : 'You were named';
	const where = details.projectName ? ` for the project ${details.projectName}` : '';
	return `${who} administrator of ${details.organisationName}${where}.`;
}

export interface AcceptOutcome {
	ok: boolean;
	text: string;
	organisationId?: string;
}

export async function acceptInvitation(token: string): Promise<AcceptOutcome> {
	try {
		const { ok, reply } = await sendJson<Reply & { organisationId?: string }>('POST', '/api/directory/invitations/accept', { token });
		if (ok && reply.success && reply.organisationId) {
			return { ok: true, text: reply.message || 'You are now an administrator of this organisation', organisationId: reply.organisationId };
		}
		return { ok: false, text: reply.error || reply.message || INVALID_INVITATION };
	} catch (error) {
		console.error('[Invitation]', error);
		return { ok: false, text: 'Failed to accept the invitation' };
	}
}
