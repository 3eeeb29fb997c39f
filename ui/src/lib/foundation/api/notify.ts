import { bridge } from '../bridge';
import { detectPlatform } from './platform';

// Asked once per page life; later calls reuse the answer.
let permission: Promise<boolean> | null = null;

async function alreadyPermitted(): Promise<boolean> {
	const webView = typeof Notification === 'undefined' ? 'default' : Notification.permission;
	if (webView !== 'default') return webView === 'granted';
	return (await bridge().invoke<boolean>('notification.is_permission_granted')) === true;
}

async function askPermission(): Promise<boolean> {
	if (await alreadyPermitted()) return true;
	return (await bridge().invoke<string>('notification.request_permission')) === 'granted';
}

/** A desktop notification, only while the window is in the background. Never throws. */
export async function notifyDesktop(title: string, body: string): Promise<void> {
	try {
		if (detectPlatform() !== 'desktop' || document.hasFocus()) return;
		permission ??= askPermission().catch(() => false);
		if (!(await permission)) return;
		await bridge().invoke('notification.notify', { title, body });
	} catch (error) {
		console.error('[Notifications]', error);
	}
}

/** For tests: forget the remembered permission. */
export function resetNotificationPermission(): void {
	permission = null;
}
