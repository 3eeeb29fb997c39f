import { hasBridge } from '../bridge';

export type Platform = 'desktop' | 'mobile' | 'web';

/** The mobile host's global, when the code runs inside the mobile app. */
interface MobileHost {
	isNativePlatform?: () => boolean;
}

declare global {
	interface Window {
		__OSTREL_MOBILE__?: MobileHost;
	}
}

function mobileHostIsNative(): boolean {
	if (typeof window === 'undefined') return false;
	const host = window.__OSTREL_MOBILE__;
	return typeof host?.isNativePlatform === 'function' && host.isNativePlatform() === true;
}

export function detectPlatform(): Platform {
	if (hasBridge()) return 'desktop';
	if (mobileHostIsNative()) return 'mobile';
	return 'web';
}

export const isDesktop = (): boolean => detectPlatform() === 'desktop';
export const isMobile = (): boolean => detectPlatform() === 'mobile';
export const isWeb = (): boolean => detectPlatform() === 'web';
export const isNativePlatform = (): boolean => detectPlatform() !== 'web';
