import { isDesktop, sendJson, type Reply } from '../api';

/** Each field's first message from `form.errors`; without any, `error` goes on the default field. */
export function fieldErrorsFromReply(reply: Reply, defaultField: string, fallback = 'Something went wrong'): Record<string, string> {
	const errors: Record<string, string> = {};
	for (const [field, messages] of Object.entries(reply.form?.errors ?? {})) {
		if (messages?.[0]) errors[field] = messages[0];
	}
	if (Object.keys(errors).length === 0) errors[defaultField] = reply.error || reply.message || fallback;
	return errors;
}

/** Tells the backend the computer's time zone; failures do not matter. */
export async function sendTimezone(): Promise<void> {
	try {
		await sendJson('POST', '/api/settings/timezone', { timezone: Intl.DateTimeFormat().resolvedOptions().timeZone });
	} catch (error) {
		console.error('[Timezone]', error);
	}
}

/**
 * Where a fresh session goes. The backend's `redirectTo` wins; its plain "/" (or none) means
 * "home", which is the address the user was sent away from when there was one. Home is the
 * dashboard: on the desktop directly, in a browser through the start route.
 */
export function landingAddress(redirectTo: string | undefined, returnTo: string, desktop = isDesktop()): string {
	if (redirectTo && redirectTo !== '/') return redirectTo;
	if (returnTo !== '/') return returnTo;
	return desktop ? '/dashboard' : '/';
}

/** A full page load, so every layout reads the new session. */
export function loadInFull(address: string): void {
	window.location.assign(address);
}
