// Links of the app's own scheme: the sign-in hand-off from the system browser, and links into
// a screen ("ostrel://any-host/o/p/documents/register?x=1") from a browser or a mail.
import { goto } from '$app/navigation';
import { apiBaseUrl, sendJson } from './api';
import { bridge, type BridgeEvent } from './bridge';
import type { SignInProvider } from './session/provider-sign-in';
import { loadInFull } from './session/replies';

const DEFAULT_SCHEME = 'ostrel';
const PENDING_INFO_KEY = 'pending_oauth_info_fetch';
// Tokens this window has already sent to the exchange, kept across the full load that follows it.
const EXCHANGED_KEY = 'exchanged_hand_off_tokens';
/** The shell's deep-link facility announces the arguments of a second start under this name. */
export const NEW_LINKS_EVENT = 'deep-link-new-url';
export const LINK_RECEIVED_EVENT = 'deep-link-received';
// A second start delivers each link on both channels at once; an identical link inside this
// window is the same arrival, while the same link clicked again later must act again.
const SAME_ARRIVAL_MS = 2000;

function scheme(): string {
	try {
		return bridge().config.deepLinkScheme || DEFAULT_SCHEME;
	} catch {
		return DEFAULT_SCHEME;
	}
}


function exchangedTokens(): string[] {
	try {
		const parsed: unknown = JSON.parse(sessionStorage.getItem(EXCHANGED_KEY) ?? '[]');
		return Array.isArray(parsed) ? parsed.filter((t): t is string => typeof t === 'string') : [];
	} catch {
		return [];
	}
}

// Only a digest is kept: a token whose exchange failed on the way may still be good for a while.
async function fingerprint(token: string): Promise<string | null> {
	try {
		const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(token));
		return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
	} catch {
		// No digest outside a secure context: the in-memory claim is all there is.
		return null;
	}
}

const tokensInFlight = new Set<string>();

/** True the first time a token is claimed in this window; the backend would refuse a second use. */
async function claimToken(token: string): Promise<boolean> {
	// Checked and marked before any await, so the two channels of one arrival cannot both pass.
	if (tokensInFlight.has(token)) return false;
	tokensInFlight.add(token);
	const print = await fingerprint(token);
	if (print === null) return true;
	const seen = exchangedTokens();
	if (seen.includes(print)) return false;
	try {
		// A handful at most: one per sign-in in this window.
		sessionStorage.setItem(EXCHANGED_KEY, JSON.stringify([...seen, print].slice(-20)));
	} catch {
		// Storage full or refused: the in-memory claim still covers both channels of one arrival.
	}
	return true;
}

/**
 * Opens the provider's sign-in in the system browser; the browser hands the session back
 * through "{scheme}://oauth-callback".
 */
export async function handleOAuthDesktop(provider: SignInProvider, returnTo: string): Promise<void> {
	const base = apiBaseUrl() || bridge().config.backendUrl.replace(/\/$/, '');
	const query = new URLSearchParams({ returnTo, native: '1', platform: 'desktop' });
	const url = `${base}/auth/${provider}?${query}`;
	try {
		await bridge().invoke('opener.open', { url });
	} catch (error) {
		console.error('[Desktop OAuth] Failed to open the system browser:', error);
		loadInFull('/auth?error=desktop_oauth_failed');
	}
}

/** Exchanges the one-time token of a hand-off URL for a session and loads the return address. */
export async function handleDesktopOAuthCallback(url: string): Promise<void> {
	try {
		const parsed = new URL(url);
		const token = parsed.searchParams.get('token');
		const returnTo = parsed.searchParams.get('returnTo') || '/dashboard';
		if (!token) {
			loadInFull('/auth?error=missing_token');
			return;
		}
		if (!(await claimToken(token))) {
			console.info('[Desktop OAuth] Ignoring a hand-off that was already exchanged');
			return;
		}
		const { reply } = await sendJson<{ success?: boolean; error?: string; returnTo?: string }>('POST', '/api/auth/exchange-token', { token });
		if (reply.success === true) {
			sessionStorage.setItem(PENDING_INFO_KEY, '1');
			let target = reply.returnTo || returnTo;
			if (target === '/') target = '/dashboard';
			loadInFull(target);
			return;
		}
		console.error('[Desktop OAuth] Token exchange failed:', reply.error);
		loadInFull('/auth?error=token_exchange_failed');
	} catch (error) {
		console.error('[Desktop OAuth] Callback error:', error);
		loadInFull('/auth?error=callback_error');
	}
}

// When each link was last acted on: a second start with several links sends them all on one
// channel, then each on the other.
const recentArrivals = new Map<string, number>();

function sameArrival(url: string, now: number): boolean {
	for (const [seen, at] of recentArrivals) if (now - at >= SAME_ARRIVAL_MS) recentArrivals.delete(seen);
	if (recentArrivals.has(url)) return true;
	recentArrivals.set(url, now);
	return false;
}

/** Routes one deep link: the sign-in hand-off, or a path inside the app (the host is dropped). */
export async function handleDeepLink(url: string): Promise<void> {
	if (sameArrival(url, Date.now())) return;
	if (url.startsWith(`${scheme()}://oauth-callback`)) {
		await handleDesktopOAuthCallback(url);
		return;
	}
	try {
		const parsed = new URL(url);
		let path = parsed.pathname;
		if (path.startsWith('//')) path = path.slice(1);
		if (path === '' || path === '/') {
			console.warn('Unhandled desktop deep link pattern:', url);
			return;
		}
		const address = path + parsed.search;
		console.info('Navigating to deep link path:', address);
		await goto(address);
	} catch (error) {
		console.error('Error handling desktop deep link:', error);
	}
}

/** Forgets the arrival memory; for tests that feed the same link twice on purpose. */
export function resetDeepLinkMemory(): void {
	recentArrivals.clear();
	tokensInFlight.clear();
}

let installed = false;

/**
 * Subscribes to both deep-link channels of the shell, then acts on a link the program was
 * started with: such a link arrives before any page listens, so the shell holds it until asked.
 */
export async function initDesktopDeepLinks(): Promise<void> {
	if (installed) return;
	installed = true;
	try {
		const shell = bridge();
		// The main window is the one a second start brings to the front; other windows stay put.
		if (shell.windowLabel !== 'main') return;
		await shell.listen<string[]>(NEW_LINKS_EVENT, (event: BridgeEvent<string[]>) => {
			for (const link of Array.isArray(event.payload) ? event.payload : []) void handleDeepLink(link);
		});
		await shell.listen<string>(LINK_RECEIVED_EVENT, (event: BridgeEvent<string>) => {
			if (typeof event.payload === 'string') void handleDeepLink(event.payload);
		});
		console.info('Desktop deep link listeners initialized');
		const launch = await shell.invoke<string[] | null>('deep_link.take_launch');
		for (const link of launch ?? []) await handleDeepLink(link);
	} catch (error) {
		installed = false;
		console.error('Failed to initialize desktop deep links:', error);
	}
}
