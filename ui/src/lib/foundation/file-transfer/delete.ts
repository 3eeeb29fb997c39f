import { TransferMessages } from './constants';
import { defaultDeps } from './deps';
import { TransferError, type TransferDeps } from './types';

/** Removes a stored object, e.g. after a cancelled or discarded upload. */
export async function deleteStoredFile(key: string, deps: TransferDeps = defaultDeps): Promise<void> {
	const response = await deps.apiFetch(`/api/files/storage?key=${encodeURIComponent(key)}`, {
		method: 'DELETE'
	});
	if (!response.ok) throw new TransferError(TransferMessages.deleteFailed(response.status));
}
