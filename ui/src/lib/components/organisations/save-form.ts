// Saving one settings form: the backend's field errors go back onto their fields, any other
// failure is a toast.
import { sendJson, type Reply } from '$lib/foundation/api';
import { toast } from '$lib/foundation/toast';
import { serverFieldErrors } from './schemas';

export interface SaveTexts {
	success: string;
	failure: string;
	/** Named in console logs. */
	place: string;
}

/** Resolves to the field errors to show: empty after a success or a failure without them. */
export async function saveForm(path: string, body: Record<string, unknown>, texts: SaveTexts): Promise<{ ok: boolean; errors: Record<string, string> }> {
	try {
		const { ok, reply } = await sendJson<Reply>('POST', path, body);
		if (ok && reply.success !== false) {
			toast.success(texts.success);
			return { ok: true, errors: {} };
		}
		const errors = serverFieldErrors(reply.form?.errors);
		if (Object.keys(errors).length === 0) toast.error(reply.error || reply.message || texts.failure);
		console.error(`[${texts.place}]`, reply.error ?? errors);
		return { ok: false, errors };
	} catch (error) {
		console.error(`[${texts.place}]`, error);
		toast.error(texts.failure);
		return { ok: false, errors: {} };
	}
}
