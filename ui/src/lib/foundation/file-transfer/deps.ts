import { apiFetch, detectPlatform, resolveApiUrl } from '../api';
import type { TransferDeps } from './types';
import { sendXhr } from './xhr';

/** The real outside world: the API client, the browser upload request and the clock. */
export const defaultDeps: TransferDeps = {
	platform: detectPlatform,
	apiFetch,
	sendXhr,
	resolveApiUrl,
	now: () => Date.now()
};
