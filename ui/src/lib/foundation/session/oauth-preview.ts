// After a provider sign-in the sign-in page remembers whose account it was, to offer "Continue as".
import { replaceState } from '$app/navigation';
import { sendJson } from '../api';

export type Provider = 'google' | 'microsoft' | 'apple';

export interface AccountPreview {
	provider: Provider;
	email: string;
	name: string;
	lastUsed: number;
}

const PREVIEWS_KEY = 'oauth_account_previews';
const PENDING_KEY = 'pending_oauth_info_fetch';

export function readPreviews(): Partial<Record<Provider, AccountPreview>> {
	try {
		const parsed: unknown = JSON.parse(localStorage.getItem(PREVIEWS_KEY) ?? '{}');
		return parsed && typeof parsed === 'object' ? (parsed as Partial<Record<Provider, AccountPreview>>) : {};
	} catch {
		return {};
	}
}

function writePreviews(previews: Partial<Record<Provider, AccountPreview>>): void {
	localStorage.setItem(PREVIEWS_KEY, JSON.stringify(previews));
}

export function forgetPreview(provider: Provider): void {
	const previews = readPreviews();
	delete previews[provider];
	writePreviews(previews);
}

/** Whether this page load follows a provider sign-in whose preview is still to be fetched. */
function previewPending(url: URL): boolean {
	return url.searchParams.has('fromOAuth') || sessionStorage.getItem(PENDING_KEY) === '1';
}

/** Removes the marker from the address (keeping the rest) and the session flag, then fetches once. */
export async function fetchPreviewAfterProviderSignIn(): Promise<void> {
	const url = new URL(window.location.href);
	if (!previewPending(url)) return;
	url.searchParams.delete('fromOAuth');
	replaceState(url.pathname + url.search + url.hash, {});
	sessionStorage.removeItem(PENDING_KEY);
	try {
		const { ok, reply } = await sendJson<Record<string, { email?: string; name?: string } | undefined> & { success?: boolean }>('GET', '/api/auth/oauth-info');
		if (!ok) throw new Error('oauth-info refused');
		const previews = readPreviews();
		for (const provider of ['google', 'microsoft'] as const) {
			const info = reply[provider];
			if (info?.email) previews[provider] = { provider, email: info.email, name: info.name ?? '', lastUsed: Date.now() };
		}
		writePreviews(previews);
	} catch (error) {
		console.error('[OAuth Preview]', error);
	}
}
