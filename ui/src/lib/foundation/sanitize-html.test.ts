// @vitest-environment jsdom
// DOMPurify walks the tree with a NodeIterator, which the default test DOM does not implement
// faithfully (it skips and drops elements); jsdom walks it as a browser does.
import { describe, expect, it } from 'vitest';
import { sanitizeHtml } from './sanitize-html';

/** The sanitised HTML parsed again, to look at what survived rather than at its spelling. */
function parsed(html: string): HTMLElement {
	const holder = document.createElement('div');
	holder.innerHTML = sanitizeHtml(html);
	return holder;
}

describe('sanitizeHtml strips what could run, embed or submit', () => {
	it.each([
		['<p>hi</p><script>alert(1)</script>', 'script'],
		['<iframe src="https://evil.test"></iframe><p>hi</p>', 'iframe'],
		['<object data="x.swf"></object><embed src="x.swf"><p>hi</p>', 'object, embed'],
		['<form action="https://evil.test"><input name="a"><button>Go</button></form><p>hi</p>', 'form, input, button'],
		['<style>body{display:none}</style><p>hi</p>', 'style'],
		['<svg><script>alert(1)</script></svg><p>hi</p>', 'svg, script'],
		['<link rel="stylesheet" href="https://evil.test/x.css"><base href="https://evil.test/"><p>hi</p>', 'link, base']
	])('%s loses every %s', (html, tags) => {
		const out = parsed(html);
		expect(out.querySelector(tags)).toBeNull();
		expect(out.textContent).toContain('hi');
	});

	it.each([
		'<img src="https://ok.test/a.png" onerror="alert(1)">',
		'<p onclick="alert(1)" ONMOUSEOVER="alert(2)">x</p>',
		'<a href="https://ok.test" onfocus="alert(1)">x</a>',
		'<table onload="x()"><tr><td onmouseenter="x()">x</td></tr></table>'
	])('drops every event handler of %s', (html) => {
		const out = parsed(html);
		for (const element of out.querySelectorAll('*')) {
			for (const attribute of element.attributes) expect(attribute.name.toLowerCase().startsWith('on')).toBe(false);
		}
	});

	it.each([
		'javascript:alert(1)',
		'JavaScript:alert(1)',
		' JAVASCRIPT:alert(1)',
		'java&#x73;cript:alert(1)',
		'&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;alert(1)',
		'java\tscript:alert(1)',
		'vbscript:msgbox(1)',
		'data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==',
		'ostrel://sign-in?token=x'
	])('a link to %s keeps its text but loses the address', (href) => {
		const link = parsed(`<a href="${href}">click</a>`).querySelector('a');
		expect(link?.textContent).toBe('click');
		expect(link?.getAttribute('href')).toBeNull();
	});

	it.each(['javascript:alert(1)', 'http://plain.test/a.png', 'data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=', '//evil.test/a.png', 'file:///etc/passwd'])(
		'an image from %s loses its source',
		(src) => {
			expect(parsed(`<img src="${src}" alt="a">`).querySelector('img')?.getAttribute('src')).toBeNull();
		}
	);
});

describe('sanitizeHtml keeps the letter', () => {
	it('keeps formatting, lists, tables and quotes', () => {
		const html =
			'<h2>Title</h2><p><strong>b</strong> <em>i</em> <u>u</u> <s>s</s> <span style="color: red">c</span></p>' +
			'<ul><li>one</li></ul><ol><li>two</li></ol><blockquote>q</blockquote>' +
			'<table><thead><tr><th colspan="2">h</th></tr></thead><tbody><tr><td>a</td><td>b</td></tr></tbody></table>';
		const out = parsed(html);
		for (const tag of ['h2', 'strong', 'em', 'u', 's', 'ul li', 'ol li', 'blockquote', 'table thead th', 'table tbody td']) {
			expect(out.querySelector(tag), tag).not.toBeNull();
		}
		expect(out.querySelector('th')?.getAttribute('colspan')).toBe('2');
		expect(out.querySelector('span')?.getAttribute('style')).toContain('color');
	});

	it.each(['https://example.test/page', 'http://example.test/page', 'mailto:a@b.test', '/acme/p1/mail/m1', '#section'])('keeps a link to %s', (href) => {
		expect(parsed(`<a href="${href}">x</a>`).querySelector('a')?.getAttribute('href')).toBe(href);
	});

	it('makes a link that opens elsewhere unable to reach back', () => {
		const link = parsed('<a href="https://example.test" target="_top">x</a>').querySelector('a');
		expect(link?.getAttribute('target')).toBe('_blank');
		expect(link?.getAttribute('rel')).toBe('noopener noreferrer');
	});

	it.each(['https://img.test/a.png', 'data:image/png;base64,iVBORw0KGgo=', '/api/files/storage/mail-images/a.png'])('keeps an image from %s', (src) => {
		expect(parsed(`<img src="${src}" alt="a">`).querySelector('img')?.getAttribute('src')).toBe(src);
	});

	it('gives empty text for empty input', () => {
		expect(sanitizeHtml('')).toBe('');
	});
});
