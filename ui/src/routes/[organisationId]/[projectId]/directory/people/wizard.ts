// The organisation wizard's submission: the organisation with its administrator first, then
// each further account strictly one after another, each reporting how it went.
import { accountDone, directoryApi, type NewAccount } from '$lib/components/people/directory-api';

export interface ExtraAccount extends NewAccount {
	templateId: string;
	templateName: string;
}

export interface AccountOutcome {
	account: ExtraAccount;
	error: string | null;
}

export type Submission =
	| { created: false; error: string }
	| { created: true; organisationId: string; outcomes: AccountOutcome[] };

export async function submitOrganisation(projectId: string, organisation: Record<string, unknown>, accounts: readonly ExtraAccount[]): Promise<Submission> {
	let organisationId: string;
	try {
		const { ok, reply } = await directoryApi.createWithDirector({ ...organisation, projectId });
		if (!ok || !reply.success || !reply.organisationId) return { created: false, error: reply.message || reply.error || 'Failed to create organisation' };
		organisationId = reply.organisationId;
	} catch (error) {
		console.error('[CreateOrganisationWizard]', error);
		return { created: false, error: 'An unexpected error occurred' };
	}
	const outcomes: AccountOutcome[] = [];
	for (const account of accounts) {
		try {
			const { reply } = await directoryApi.createAndAdd(projectId, {
				email: account.email,
				firstName: account.firstName,
				lastName: account.lastName,
				jobTitle: account.jobTitle,
				organisationId,
				projectPermissionTemplateId: account.templateId
			});
			outcomes.push({ account, error: accountDone(reply) ? null : reply.message || 'Failed to create account' });
		} catch (error) {
			console.error('[CreateOrganisationWizard]', error);
			outcomes.push({ account, error: 'Network error' });
		}
	}
	return { created: true, organisationId, outcomes };
}
