/** A person as a list row carries them: an author, a sender, a creator. */
export interface PersonChip {
	name?: string | null;
	email?: string | null;
	avatarUrl?: string | null;
	avatarStorageKey?: string;
	organisation?: string | null;
	organisationUserId?: string | null;
}
