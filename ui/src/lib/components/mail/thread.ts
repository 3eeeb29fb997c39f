import type { NamedRef, ThreadEntry } from './types';

/** The thread as a list of roots, however the reply sends it. */
export function threadRoots(thread: ThreadEntry | readonly ThreadEntry[] | null | undefined): ThreadEntry[] {
	if (!thread) return [];
	return Array.isArray(thread) ? [...thread] : [thread as ThreadEntry];
}

/** The thread with one entry's status replaced, for changes made without a reload. */
export function withStatus(entries: readonly ThreadEntry[], mailId: string, status: NamedRef | null): ThreadEntry[] {
	return entries.map((entry) => ({
		...entry,
		status: entry.id === mailId ? status : entry.status,
		children: entry.children ? withStatus(entry.children, mailId, status) : entry.children
	}));
}
