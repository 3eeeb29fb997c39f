import { addressRange, readInbox } from '$lib/components/mail/inbox-range';
import type { PageLoad } from './$types';

// Handed over unresolved so the screen shows its skeleton while the mail is read.
export const load: PageLoad = ({ params, url }) => {
	const range = addressRange(url.searchParams);
	return { range, inbox: readInbox(params.organisationId, params.projectId, range) };
};
