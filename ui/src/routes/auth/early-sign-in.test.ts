// The script written into the sign-in document: until the page's code takes the form over, a
// submit (never the browser's own, which would put the password in the address) or a button
// press is held, and the page's code carries out the last one held once it has taken over.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EARLY_SIGN_IN, earlySignInScript, takeOver } from './early-sign-in';

function runWrittenScript() {
	const source = /^<script>([\s\S]*)<\/script>$/.exec(earlySignInScript)?.[1];
	expect(source).toBeTruthy();
	new Function(source!)();
	return window[EARLY_SIGN_IN]!;
}

/** Whether the event got past the held phase to the page's own handlers, and its default was kept. */
function dispatch(target: Element, type: 'submit' | 'click'): { reachedPage: boolean; defaultPrevented: boolean } {
	let reachedPage = false;
	const onEvent = () => (reachedPage = true);
	document.body.addEventListener(type, onEvent);
	const event = new Event(type, { bubbles: true, cancelable: true });
	target.dispatchEvent(event);
	document.body.removeEventListener(type, onEvent);
	return { reachedPage, defaultPrevented: event.defaultPrevented };
}

afterEach(() => {
	window[EARLY_SIGN_IN]!.ready = true; // the listeners stay on the document
	delete window[EARLY_SIGN_IN];
	document.body.innerHTML = '';
});

describe('early sign-in script', () => {
	it('holds submits and button presses until the page takes over, then carries out the last one', () => {
		document.body.innerHTML = '<form><input id="email" /><button type="button" id="show"><span>eye</span></button><button type="submit">Log in</button></form>';
		const form = document.querySelector('form')!;
		const early = runWrittenScript();
		expect(early).toEqual({ ready: false, held: null });

		// Typing into a field is the field's own: a click on it passes.
		expect(dispatch(document.querySelector('#email')!, 'click')).toEqual({ reachedPage: true, defaultPrevented: false });
		expect(early.held).toBeNull();

		expect(dispatch(form, 'submit')).toEqual({ reachedPage: false, defaultPrevented: true });
		expect(early.held).toBe(form);
		expect(dispatch(document.querySelector('#show span')!, 'click')).toEqual({ reachedPage: false, defaultPrevented: true });
		expect(early.held).toBe(document.querySelector('#show'));

		let shown = 0;
		document.querySelector('#show')!.addEventListener('click', () => shown++);
		takeOver(early);
		expect(shown).toBe(1);
		expect(early).toEqual({ ready: true, held: null });
		expect(dispatch(form, 'submit')).toEqual({ reachedPage: true, defaultPrevented: false });
	});

	it('sends a held submit through the form once the page has taken over', () => {
		document.body.innerHTML = '<form><input id="email" /></form>';
		const form = document.querySelector('form')!;
		const early = runWrittenScript();
		dispatch(form, 'submit');
		let submitted = 0;
		form.addEventListener('submit', (event) => {
			event.preventDefault();
			submitted++;
		});
		takeOver(early);
		expect(submitted).toBe(1);
		takeOver(early);
		expect(submitted).toBe(1);
	});

	it('sets the start-up mark only once the document after the script has been parsed', async () => {
		// The script now stands before the form: a frame drawn while the parser is still short of
		// the form must not count as the form taking input.
		const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
		const marks = () => performance.getEntriesByName('sign-in-interactive').length;
		await frames(); // marks still due from the scripts run above
		performance.clearMarks('sign-in-interactive');
		const parsing = vi.spyOn(document, 'readyState', 'get').mockReturnValue('loading');
		try {
			runWrittenScript();
			await frames();
			expect(marks()).toBe(0);
		} finally {
			parsing.mockRestore();
		}
		document.dispatchEvent(new Event('DOMContentLoaded'));
		await frames();
		expect(marks()).toBe(1);
		// Once only: a later DOMContentLoaded (none comes in a real page) adds nothing.
		document.dispatchEvent(new Event('DOMContentLoaded'));
		await frames();
		expect(marks()).toBe(1);
	});
});
