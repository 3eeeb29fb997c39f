// Which screen opens a document: building models and single pages go to the viewer, the rest
// to the preview dialog.

export type OpenTarget = 'viewer' | 'preview';

export interface PageCountReply {
	success?: boolean;
	data?: { pageCount?: number; isPDF?: boolean } | null;
}

/** Building models open in the viewer without asking the backend anything. */
export function opensWithoutAsking(fileName: string | null | undefined): boolean {
	return (fileName ?? '').toLowerCase().endsWith('.ifc');
}

/** The decision once the page count is known; a failed or unsuccessful reply previews. */
export function targetFromPageCount(reply: PageCountReply | null): OpenTarget {
	if (reply?.success !== true) return 'preview';
	return reply.data?.isPDF === true && reply.data.pageCount === 1 ? 'viewer' : 'preview';
}

export function viewerPath(organisationId: string, projectId: string, ids: readonly string[]): string {
	return `/${organisationId}/${projectId}/documents/view?ids=${ids.map(encodeURIComponent).join(',')}`;
}

/** Decides where a document opens, asking for its page count only when it must. */
export async function chooseOpenTarget(
	fileName: string | null | undefined,
	readPageCount: () => Promise<PageCountReply | null>
): Promise<OpenTarget> {
	if (opensWithoutAsking(fileName)) return 'viewer';
	try {
		return targetFromPageCount(await readPageCount());
	} catch (error) {
		console.error('[Open Document]', error);
		return 'preview';
	}
}
