// The script written into the sign-in document: until the page's code takes the form over, a
// submit is held, never the browser's own, which would put the password in the address.
import { afterEach, describe, expect, it } from 'vitest';
import { EARLY_SIGN_IN, earlySignInScript } from './early-sign-in';

function runWrittenScript(): void {
	const source = /^<script>([\s\S]*)<\/script>$/.exec(earlySignInScript)?.[1];
	expect(source).toBeTruthy();
	new Function(source!)();
}

function submitForm(form: HTMLFormElement): { prevented: boolean; reachedForm: boolean } {
	let reachedForm = false;
	const onSubmit = (event: Event) => {
		reachedForm = true;
		event.preventDefault();
	};
	form.addEventListener('submit', onSubmit);
	const event = new Event('submit', { bubbles: true, cancelable: true });
	form.dispatchEvent(event);
	form.removeEventListener('submit', onSubmit);
	return { prevented: event.defaultPrevented, reachedForm };
}

afterEach(() => {
	delete window[EARLY_SIGN_IN];
	document.body.innerHTML = '';
});

describe('early sign-in script', () => {
	it('holds a submit made before the page takes the form over, and lets later ones through', async () => {
		document.body.innerHTML = '<form><input id="email" /></form>';
		const form = document.querySelector('form')!;
		runWrittenScript();
		const early = window[EARLY_SIGN_IN]!;
		expect(early).toEqual({ ready: false, held: false });

		expect(submitForm(form)).toEqual({ prevented: true, reachedForm: false });
		expect(early.held).toBe(true);

		early.ready = true;
		early.held = false;
		expect(submitForm(form)).toEqual({ prevented: true, reachedForm: true });
		expect(early.held).toBe(false);
	});
});
