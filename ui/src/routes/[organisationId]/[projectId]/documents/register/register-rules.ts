// The checks and texts of the register's bulk actions that decide before anything is sent.
import { counted } from '$lib/foundation/counted';
import { isPdf } from '$lib/components/files/file-kind';
import type { RegisterRow } from '$lib/components/documents/types';

/** Sent revisions stay on record: the whole deletion is refused, naming each one. */
export function deleteRefusal(rows: readonly RegisterRow[]): string | null {
	const sent = rows.filter((row) => row.hasMail === true);
	if (sent.length === 0) return null;
	const names = sent.map((row) => row.documentNumber || row.documentName || row.id).join(', ');
	return counted('Cannot delete {count} document{s} that {has|have} been issued in mail transmittals: {list}', sent.length, {
		list: names
	});
}

export interface DeleteOutcome {
	succeeded: boolean;
	text: string;
	/** Whether any row was deleted: then the register changed, even if others failed. */
	changed: boolean;
}

type RemoveReply = { ok: boolean; reply: { message?: string } } | null;

/** Deletes every row at once; the first refusal's own text wins over the fallback. */
export async function deleteRows(rows: readonly RegisterRow[], remove: (id: string) => Promise<RemoveReply>): Promise<DeleteOutcome> {
	const results = await Promise.all(rows.map((row) => remove(row.id).catch(() => null)));
	const changed = results.some((result) => result?.ok === true);
	const failed = results.find((result) => !result?.ok);
	if (failed !== undefined) {
		return { succeeded: false, changed, text: failed?.reply.message ?? counted('Failed to delete selected document{s}', rows.length) };
	}
	return { succeeded: true, changed, text: counted('Successfully deleted {count} document{s} from register', rows.length) };
}

export function combineRefusal(rows: readonly RegisterRow[]): string | null {
	const others = rows.filter((row) => !isPdf(row.fileName, row.contentType)).length;
	return others === 0 ? null : `Cannot combine files: ${others} file(s) are not PDFs`;
}

/** How the public link dialog names a document. */
export function shareLabel(row: Pick<RegisterRow, 'id' | 'documentNumber' | 'documentName'>): string {
	return row.documentNumber || row.documentName || `Document ${row.id.slice(0, 8)}`;
}

export type BulkEditRecord = RegisterRow & Record<string, unknown>;

/** A register row with the document's own metadata over it, ready for the upload screen. */
export function mergeForBulkEdit(row: RegisterRow, data: Record<string, unknown> | null): BulkEditRecord {
	if (!data) return { ...row };
	const fileName = typeof data.fileName === 'string' && data.fileName ? data.fileName : row.fileName;
	return {
		...row,
		...data,
		fileName,
		contentLength: row.size ?? 0,
		contentType: row.contentType || 'application/octet-stream'
	};
}

export function publicLinkUrl(origin: string, token: string): string {
	return `${origin.replace(/\/$/, '')}/public/${token}`;
}

const SUCCESS_NOTICES: Record<string, string> = {
	superseded: 'Documents superseded successfully'
};

/** The toast a `?success=` hand-off stands for: a known code's text, else the text as given. */
export function successNotice(value: string | null): string | null {
	const text = value?.trim();
	if (!text) return null;
	return SUCCESS_NOTICES[text] ?? text;
}

/** The toast a `?success=` hand-off shows on arrival; none when this page already showed one. */
export function arrivalNotice(value: string | null, alreadyShown: boolean): string | null {
	return alreadyShown ? null : successNotice(value);
}
