import { loadMailPage } from '$lib/components/mail/load';
import type { MailStatus } from '$lib/components/mail/mail-display';
import type { MailListItem, MailType } from '$lib/components/mail/types';
import type { PageLoad } from './$types';

export interface InboxData {
	items: MailListItem[];
	mailStatuses: MailStatus[];
	mailTypes: MailType[];
}

/** How many of the newest mail the first read brings: more than the largest page shows. */
export const FIRST_READ_LIMIT = 100;

const empty = (): { inboxData: InboxData } => ({ inboxData: { items: [], mailStatuses: [], mailTypes: [] } });

// Handed over unresolved so the screen shows its skeleton while the mail is read. A project's
// whole inbox can be megabytes: the newest mail comes first, for the first page, and the whole
// inbox (packed, see `readPackedJson`) takes its place once it arrives. The whole read waits for
// the first, which would otherwise share the server's time with it.
export const load: PageLoad = ({ params }) => {
	const first = loadMailPage(params.organisationId, params.projectId, `inbox?limit=${FIRST_READ_LIMIT}`, empty());
	const whole = () => loadMailPage(params.organisationId, params.projectId, 'inbox', empty(), { packed: true });
	return { first, inbox: first.then(whole, whole) };
};
