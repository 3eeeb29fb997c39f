import { loadPageData } from '$lib/foundation/page-data';
import { detectPlatform } from '$lib/foundation/api';

/**
 * Reads a screen's page data. A refused read leaves `loadError` set in the browser to the
 * reply's own text (empty when it has none), for the screen to show; the desktop shell renders
 * such a screen with empty data instead.
 */
export async function loadScreenData<T extends Record<string, unknown>>(
	path: string,
	current: T,
	options: { packed?: boolean } = {}
): Promise<T & { loadError: string | null }> {
	let loadError: string | null = null;
	const data = await loadPageData<T>({
		path,
		current,
		packed: options.packed,
		onFailedStatus: (_status, replyText) => {
			// An empty text: the screen shows its own fallback.
			if (detectPlatform() !== 'desktop') loadError = replyText ?? '';
		}
	});
	return { ...data, loadError };
}
