import { loadMailPage } from '$lib/components/mail/load';
import type { MailListItem } from '$lib/components/mail/types';
import type { PageLoad } from './$types';

// Handed over unresolved so the screen shows its skeleton while the drafts are read.
export const load: PageLoad = ({ params }) => ({
	drafts: loadMailPage<{ draftsData: { items: MailListItem[] } }>(params.organisationId, params.projectId, 'drafts', { draftsData: { items: [] } })
});
