import { addressRange, readInbox } from '$lib/components/mail/inbox-range';
import type { PageLoad } from './$types';

// Handed over unresolved so the screen shows its skeleton while the mail is read.
export const load: PageLoad = ({ params, url }) => {
	const range = addressRange(url.searchParams);
	const { first, whole } = readInbox(params.organisationId, params.projectId, range);
	return { range, first, inbox: whole };
};
