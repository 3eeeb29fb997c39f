import { mergeForBulkEdit } from '../register/register-rules';
import { documentsApi } from './documents-api';
import type { RegisterRow } from '$lib/components/documents/types';

export const BULK_EDIT_KEY = 'bulkEditDocuments';

/** Stores the rows, each with its document's own metadata over it, for the upload screen's edit mode. */
export async function handOverForBulkEdit(records: readonly RegisterRow[]): Promise<void> {
	const merged = await Promise.all(
		records.map(async (row) => {
			const result = await documentsApi.read(row.id).catch(() => null);
			const found = result?.ok && result.reply.success ? (result.reply.data as unknown as Record<string, unknown>) : null;
			return mergeForBulkEdit(row, found ?? null);
		})
	);
	localStorage.setItem(BULK_EDIT_KEY, JSON.stringify(merged));
}
