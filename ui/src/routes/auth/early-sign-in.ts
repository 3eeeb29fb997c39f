// The written-out sign-in document is drawn before the application's code has loaded. Its fields
// take input at once. A submit then would be the browser's own (the address and password in the
// URL), and a button would do nothing: this script holds the last such action until the page's
// code has taken the form over, which then carries it out.

export const EARLY_SIGN_IN = '__ostrelEarlySignIn';

export interface EarlySignIn {
	/** The page's code has taken the form over; submits and clicks are its own from now on. */
	ready: boolean;
	/** The form submitted, or the button pressed, before that. */
	held: HTMLElement | null;
}

declare global {
	interface Window {
		[EARLY_SIGN_IN]?: EarlySignIn;
	}
}

function install(key: string): void {
	const state: EarlySignIn = { ready: false, held: null };
	(window as unknown as Record<string, EarlySignIn>)[key] = state;
	const hold = (event: Event) => {
		if (state.ready || !(event.target instanceof Element)) return;
		const target = event.type === 'submit' ? event.target : event.target.closest('button');
		if (!(target instanceof HTMLElement)) return;
		event.preventDefault();
		event.stopImmediatePropagation();
		state.held = target;
	};
	document.addEventListener('submit', hold, true);
	document.addEventListener('click', hold, true);
	// The start-up benchmark reads this mark: the form is on screen and takes input. The script
	// runs before the form is parsed, so the mark waits for the whole document.
	const mark = () => requestAnimationFrame(() => performance.mark('sign-in-interactive'));
	if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', mark, { once: true });
	else mark();
}

/** The inline script, as written into the document. */
export const earlySignInScript = `<script>(${install.toString()})(${JSON.stringify(EARLY_SIGN_IN)})</script>`;

/** Marks the form as the page's own and carries out the action held until now, if any. */
export function takeOver(early: EarlySignIn): void {
	early.ready = true;
	const held = early.held;
	early.held = null;
	if (!held?.isConnected) return;
	if (held instanceof HTMLFormElement) held.requestSubmit();
	else held.click();
}
