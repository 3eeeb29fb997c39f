
/** Which set of bulk actions a page gets: the first entry whose fragment occurs in its path. */
export const BULK_ACTION_SETS = [
	{ key: 'directory-people-add', fragment: '/directory/people/add' },
	{ key: 'directory-people', fragment: '/directory/people' },
	{ key: 'directory', fragment: '/directory' },
	{ key: 'mail-inbox', fragment: '/mail/inbox' },
	{ key: 'mail-drafts', fragment: '/mail/drafts' },
	{ key: 'documents-register', fragment: '/documents/register' },
	{ key: 'documents-temp', fragment: '/documents/temp' }
] as const;

export type BulkActionSetKey = (typeof BULK_ACTION_SETS)[number]['key'];

export function bulkActionSet(path: string): BulkActionSetKey | undefined {
	return BULK_ACTION_SETS.find((entry) => path.includes(entry.fragment))?.key;
}
