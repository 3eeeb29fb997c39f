// The people of the project's organisations who may be added to it.

export interface Candidate {
	uniqueId: string;
	fullName: string;
	email: string;
	firstName?: string | null;
	lastName?: string | null;
	avatarUrl?: string | null;
	jobTitle?: string | null;
	organisation?: string | null;
	dateJoined?: string | null;
	inProject: boolean;
	organisationUserId: string;
	projectPermissionTemplateId?: string | null;
}

/** Who of the chosen may still be added: those already in the project are left out. */
export function addable(chosen: readonly Candidate[]): Candidate[] {
	return chosen.filter((candidate) => !candidate.inProject && candidate.organisationUserId);
}

/** The list after people were added: they are in the project with the chosen template. */
export function markAdded(rows: readonly Candidate[], added: readonly Candidate[], templateId: string): Candidate[] {
	const ids = new Set(added.map((candidate) => candidate.uniqueId));
	return rows.map((row) => (ids.has(row.uniqueId) ? { ...row, inProject: true, projectPermissionTemplateId: templateId } : row));
}
