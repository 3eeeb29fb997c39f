// Taking people out of a project or an organisation, one at a time or several at once.
import { counted } from '$lib/foundation/counted';
import { directoryApi } from './directory-api';
import { directoryName } from './directory-display';
import type { DirectoryPerson } from './directory-types';

export type DirectoryScope = 'project' | 'organisation';

export interface Where {
	scope: DirectoryScope;
	organisationId: string;
	projectId: string | null;
}

async function removeOne(where: Where, person: DirectoryPerson): Promise<boolean> {
	try {
		const { ok } =
			where.scope === 'project'
				? await directoryApi.removeFromProject(where.projectId ?? '', person.organisationUserId ?? '')
				: await directoryApi.removeFromOrganisation(where.organisationId, person.id);
		return ok;
	} catch (error) {
		console.error('[directory removal]', error);
		return false;
	}
}

export interface RemovalOutcome {
	ok: boolean;
	text: string;
	/** Whether anyone left, so the page must reload. */
	changed: boolean;
}

export async function removePerson(where: Where, person: DirectoryPerson): Promise<RemovalOutcome> {
	const name = directoryName(person);
	const ok = await removeOne(where, person);
	return ok
		? { ok, changed: true, text: `User ${name} removed from ${where.scope}` }
		: { ok, changed: false, text: `Failed to remove user ${name}` };
}

/**
 * Removes every chosen person at once. A project membership is named by `organisationUserId`:
 * a row without one stops the whole removal before anything is sent.
 */
export async function removePeople(where: Where, people: readonly DirectoryPerson[]): Promise<RemovalOutcome> {
	if (where.scope === 'project' && people.some((person) => !person.organisationUserId)) {
		return { ok: false, changed: false, text: 'Selected row is missing organisationUserId' };
	}
	const results = await Promise.all(people.map((person) => removeOne(where, person)));
	const removed = results.filter(Boolean).length;
	if (removed === people.length) {
		return { ok: true, changed: removed > 0, text: counted(`Successfully removed {count} user{s} from ${where.scope}`, removed) };
	}
	return { ok: false, changed: removed > 0, text: counted('Failed to delete selected user{s}', people.length) };
}

/**
 * Approves or rejects a membership that waits for the organisation. Rejecting also ends the
 * project places it brought the person into.
 */
export async function decideMembership(organisationId: string, person: DirectoryPerson, decision: 'approve' | 'reject'): Promise<RemovalOutcome> {
	const name = directoryName(person);
	const failed = `Failed to ${decision} the membership of ${name}`;
	if (!person.organisationUserId) return { ok: false, changed: false, text: failed };
	try {
		const { ok, reply } = await directoryApi.decideMembership(organisationId, person.organisationUserId, decision);
		if (ok && reply.type === 'success') {
			return { ok: true, changed: true, text: decision === 'approve' ? `${name} is now a member of this organisation` : `Membership of ${name} rejected` };
		}
		return { ok: false, changed: false, text: reply.message || failed };
	} catch (error) {
		console.error('[directory membership]', error);
		return { ok: false, changed: false, text: failed };
	}
}
