// The shell's command bridge. The shell installs these globals before any script of the page
// runs; in a plain browser neither exists.

export interface BridgeEvent<T = unknown> {
	event: string;
	payload: T;
}

export interface BridgeConfig {
	appName: string;
	version: string;
	identifier: string;
	/** The backend origin, without a trailing "/". */
	backendUrl: string;
	deepLinkScheme: string;
	productSite: string;
	supportEmail: string;
}

export interface OstrelBridge {
	/** Runs a shell command: JSON result, or a Uint8Array for binary results. */
	invoke<T = unknown>(
		command: string,
		args?: Record<string, unknown>,
		body?: Uint8Array | ArrayBuffer
	): Promise<T>;
	listen<T = unknown>(event: string, handler: (event: BridgeEvent<T>) => void): Promise<number>;
	unlisten(event: string, id: number): Promise<void>;
	emit(event: string, payload?: unknown, target?: string): Promise<void>;
	readonly config: BridgeConfig;
	/** "main" or "window-…". */
	readonly windowLabel: string;
}

declare global {
	interface Window {
		__OSTREL__?: OstrelBridge;
		/** The bridge's private transport; only its presence matters to the UI. */
		__OSTREL_INTERNALS__?: unknown;
	}
}

/** Whether the page runs inside the desktop shell. */
export function hasBridge(): boolean {
	if (typeof window === 'undefined') return false;
	return window.__OSTREL__ !== undefined || window.__OSTREL_INTERNALS__ !== undefined;
}

/** The bridge; throws outside the desktop shell, so callers test `isDesktop()` first. */
export function bridge(): OstrelBridge {
	const found = typeof window === 'undefined' ? undefined : window.__OSTREL__;
	if (!found) throw new Error('The desktop bridge is not available');
	return found;
}
