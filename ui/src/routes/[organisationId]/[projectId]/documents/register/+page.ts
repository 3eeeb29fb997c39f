import type { DocumentStatus, RegisterRow, RevisionHistory } from '$lib/components/documents/types';
import type { PageLoad } from './$types';
import { loadRegister } from './register-data';

export interface RegisterPayload {
	data?: RegisterRow[];
	allDocuments?: RegisterRow[];
	revisionHistory?: RevisionHistory;
	documentStatuses?: DocumentStatus[];
}

// Handed over unresolved so the screen can show its skeleton while a large register loads.
export const load: PageLoad = ({ params }) => ({
	register: loadRegister(params.organisationId, params.projectId)
});
