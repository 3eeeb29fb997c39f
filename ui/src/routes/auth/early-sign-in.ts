// The written-out sign-in document is drawn before the application's code has loaded. Its form
// takes input at once, but a submit then would be the browser's own (the address and password
// in the URL): this script holds it until the page's code has taken the form over.

export const EARLY_SIGN_IN = '__ostrelEarlySignIn';

export interface EarlySignIn {
	/** The page's code has taken the form over; submits are its own from now on. */
	ready: boolean;
	/** A submit came before that; the page's code sends it once. */
	held: boolean;
}

declare global {
	interface Window {
		[EARLY_SIGN_IN]?: EarlySignIn;
	}
}

function install(key: string): void {
	const state: EarlySignIn = { ready: false, held: false };
	(window as unknown as Record<string, EarlySignIn>)[key] = state;
	document.addEventListener(
		'submit',
		(event) => {
			if (state.ready) return;
			event.preventDefault();
			event.stopImmediatePropagation();
			state.held = true;
		},
		true
	);
	// The start-up benchmark reads this mark: the form is on screen and takes input.
	requestAnimationFrame(() => performance.mark('sign-in-interactive'));
}

/** The inline script, as written into the document. */
export const earlySignInScript = `<script>(${install.toString()})(${JSON.stringify(EARLY_SIGN_IN)})</script>`;
