import { loadMailPage } from '$lib/components/mail/load';
import type { MailStatus } from '$lib/components/mail/mail-display';
import type { MailListItem, MailType } from '$lib/components/mail/types';
import type { PageLoad } from './$types';

export interface InboxData {
	items: MailListItem[];
	mailStatuses: MailStatus[];
	mailTypes: MailType[];
}

// Handed over unresolved so the screen shows its skeleton while the mail is read.
export const load: PageLoad = ({ params }) => ({
	inbox: loadMailPage<{ inboxData: InboxData }>(params.organisationId, params.projectId, 'inbox', { inboxData: { items: [], mailStatuses: [], mailTypes: [] } })
});
