import { beforeEach, describe, expect, it } from 'vitest';
import { allowsNativeContextMenu } from './context-menu';
import { backgroundTabRequest } from './links';
import { shortcutOf } from './shortcuts';
import { createZoomControl, zoomedIn, zoomedOut } from './zoom';

describe('zoom', () => {
	function run(steps: number, step: 'zoomIn' | 'zoomOut', start?: 'from0.6') {
		const applied: number[] = [];
		const zoom = createZoomControl((factor) => applied.push(factor));
		if (start) for (let i = 0; i < 4; i++) zoom.zoomOut();
		applied.length = 0;
		for (let i = 0; i < steps; i++) zoom[step]();
		return { applied, factor: zoom.factor() };
	}

	it('ten zoom-ins from 1.0 stop at 2.0 and apply exact tenths', () => {
		const { applied, factor } = run(12, 'zoomIn');
		expect(applied).toEqual([1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2]);
		expect(factor).toBe(2);
	});

	it('zooming out from 0.6 goes to 0.5 and then stops', () => {
		const { applied, factor } = run(3, 'zoomOut', 'from0.6');
		expect(applied).toEqual([0.5]);
		expect(factor).toBe(0.5);
	});

	it('reset returns to 1 and is applied', () => {
		const applied: number[] = [];
		const zoom = createZoomControl((factor) => applied.push(factor));
		zoom.zoomIn();
		zoom.reset();
		expect(applied).toEqual([1.1, 1]);
	});

	it.each([
		[1.95, 2],
		[2.5, null],
		[0.7, 0.8]
	])('zoomedIn(%s) is %s', (from, to) => {
		expect(zoomedIn(from)).toBe(to);
	});

	it.each([
		[0.55, 0.5],
		[0.5, null],
		[1, 0.9]
	])('zoomedOut(%s) is %s', (from, to) => {
		expect(zoomedOut(from)).toBe(to);
	});
});

describe('shortcutOf', () => {
	const press = (key: string, mods: { ctrl?: boolean; meta?: boolean } = {}) =>
		shortcutOf({ key, ctrlKey: mods.ctrl ?? false, metaKey: mods.meta ?? false });

	it.each([
		['t', 'new-tab'],
		['W', 'close-tab'],
		['n', 'new-window'],
		['q', 'quit'],
		[',', 'settings'],
		['r', 'reload'],
		['=', 'zoom-in'],
		['+', 'zoom-in'],
		['-', 'zoom-out'],
		['0', 'zoom-reset']
	])('Ctrl+%s is %s, and so is Cmd', (key, shortcut) => {
		expect(press(key, { ctrl: true })).toBe(shortcut);
		expect(press(key, { meta: true })).toBe(shortcut);
	});

	it('needs the modifier for every key but F11', () => {
		expect(press('t')).toBeNull();
		expect(press('F11')).toBe('fullscreen');
	});

	it('leaves other combinations to the page', () => {
		expect(press('k', { ctrl: true })).toBeNull();
		expect(press('c', { ctrl: true })).toBeNull();
		expect(press('toString', { ctrl: true })).toBeNull();
	});
});

describe('backgroundTabRequest', () => {
	const page = new URL('ostrel-app://localhost/o1/p1/dashboard');

	function linkTo(href: string, text = ' Register '): HTMLElement {
		document.body.innerHTML = `<a href="${href}"><span>${text}</span></a>`;
		return document.querySelector('span') as HTMLElement;
	}
	const click = (target: EventTarget, init: { button?: number; ctrl?: boolean; meta?: boolean; type?: string }) => ({
		type: init.type ?? 'click',
		button: init.button ?? 0,
		ctrlKey: init.ctrl ?? false,
		metaKey: init.meta ?? false,
		target
	});

	it('turns Ctrl-, Cmd- and middle clicks on own-origin links into background tabs', () => {
		const target = linkTo('/o1/p1/documents/register?discipline=arch');
		const expected = { url: '/o1/p1/documents/register?discipline=arch', title: 'Register' };
		expect(backgroundTabRequest(click(target, { ctrl: true }), page)).toEqual(expected);
		expect(backgroundTabRequest(click(target, { meta: true }), page)).toEqual(expected);
		expect(backgroundTabRequest(click(target, { type: 'auxclick', button: 1 }), page)).toEqual(expected);
	});

	it('resolves relative and absolute own-origin links, and keeps an empty title empty', () => {
		const target = linkTo('ostrel-app://localhost/settings#top', '');
		expect(backgroundTabRequest(click(target, { ctrl: true }), page)).toEqual({ url: '/settings', title: '' });
		const relative = linkTo('mail/inbox');
		expect(backgroundTabRequest(click(relative, { ctrl: true }), page)?.url).toBe('/o1/p1/mail/inbox');
	});

	it.each([
		['another origin', 'https://ostrel.com/docs', { ctrl: true }],
		['the same host on another scheme', 'http://localhost/o1', { ctrl: true }],
		['a mail link', 'mailto:support@ostrel.com', { ctrl: true }],
		['a plain click', '/o1/p1/mail', {}],
		['a secondary click', '/o1/p1/mail', { type: 'auxclick', button: 2 }],
		['a Ctrl+middle click reported as click', '/o1/p1/mail', { button: 1, ctrl: true }]
	])('leaves %s alone', (_, href, init) => {
		expect(backgroundTabRequest(click(linkTo(href), init), page)).toBeNull();
	});

	it('ignores clicks outside links', () => {
		document.body.innerHTML = '<p>text</p>';
		expect(backgroundTabRequest(click(document.querySelector('p') as Element, { ctrl: true }), page)).toBeNull();
	});
});

describe('allowsNativeContextMenu', () => {
	beforeEach(() => {
		document.body.innerHTML = `
		<input id="text" type="text" /><input id="email" type="email" /><input id="box" type="checkbox" />
		<textarea id="area"></textarea>
		<div contenteditable="true"><p><b id="inside">x</b></p></div>
		<div contenteditable="false"><b id="readonly">x</b></div>
		<button id="button">b</button><p id="plain">p</p>`;
	});
	const byId = (id: string) => document.getElementById(id);

	it.each([
		['text', true],
		['email', true],
		['area', true],
		['inside', true],
		['box', false],
		['readonly', false],
		['button', false],
		['plain', false]
	])('#%s → %s', (id, allowed) => {
		expect(allowsNativeContextMenu(byId(id))).toBe(allowed);
	});

	it('suppresses the menu for a missing target', () => {
		expect(allowsNativeContextMenu(null)).toBe(false);
	});
});
