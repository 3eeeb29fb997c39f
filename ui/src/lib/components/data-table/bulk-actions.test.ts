import { describe, expect, it } from 'vitest';
import { bulkActionSet } from './bulk-actions';

describe('bulk action set by path', () => {
	it.each([
		['/o1/p1/directory/people/add', 'directory-people-add'],
		['/o1/p1/directory/people', 'directory-people'],
		['/o1/directory/organisations', 'directory'],
		['/o1/p1/mail/inbox', 'mail-inbox'],
		['/o1/p1/mail/drafts', 'mail-drafts'],
		['/o1/p1/documents/register', 'documents-register'],
		['/o1/p1/documents/temp', 'documents-temp'],
		['/o1/p1/contracts', undefined]
	])('%s → %s', (path, key) => {
		expect(bulkActionSet(path)).toBe(key);
	});
});
