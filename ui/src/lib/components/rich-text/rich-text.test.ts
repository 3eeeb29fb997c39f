import { afterEach, describe, expect, it, vi } from 'vitest';
import { Editor } from '@tiptap/core';
import { swapSignature } from './signature';
import { editorExtensions } from './extensions';
import { linkAddress } from './link-address';
import { fitsPasteLimit, imageTooLargeText, insertPastedImage, PastedImageTexts } from './pasted-image';
import { matchingCommands, slashQueryBefore } from './slash-commands';

const editors: Editor[] = [];
function editorWith(html: string): Editor {
	const editor = new Editor({ element: document.createElement('div'), extensions: editorExtensions(''), content: html });
	editors.push(editor);
	return editor;
}
afterEach(() => editors.splice(0).forEach((editor) => editor.destroy()));

function imageFile(bytes: number): File {
	const file = new File(['x'], 'shot.png', { type: 'image/png' });
	Object.defineProperty(file, 'size', { value: bytes });
	return file;
}

describe('slash commands', () => {
	it.each([
		['/', 10, { query: '', range: { from: 9, to: 10 } }],
		['Hello /hea', 20, { query: 'hea', range: { from: 16, to: 20 } }],
		['path/to', 8, null],
		['/ spaced', 8, null]
	])('reads %j before the cursor', (text, cursor, expected) => {
		expect(slashQueryBefore(text, cursor)).toEqual(expected);
	});

	it('narrows the commands by title and keywords', () => {
		expect(matchingCommands('head').map((c) => c.title)).toEqual(['Heading 1', 'Heading 2', 'Heading 3']);
		expect(matchingCommands('ol').map((c) => c.title)).toEqual(['Numbered List']);
		expect(matchingCommands('zzz')).toEqual([]);
	});

	it('replaces the typed command with its block', () => {
		const editor = editorWith('<p>/table</p>');
		const table = matchingCommands('table')[0];
		table.run(editor, { from: 1, to: 7 });
		expect(editor.getHTML()).toContain('<table');
		expect(editor.getText()).not.toContain('/table');
	});
});

describe('links', () => {
	it.each([
		['https://example.com/a', 'https://example.com/a'],
		['example.com', 'https://example.com'],
		['ada@example.com', 'mailto:ada@example.com'],
		['javascript:alert(1)', null],
		['data:text/html,x', null],
		['  ', null]
	])('stores %j as %j', (typed, stored) => {
		expect(linkAddress(typed)).toBe(stored);
	});
});

describe('signature markers in the editor', () => {
	it('survive the editor, so changing the signature twice in it leaves one block', () => {
		const editor = editorWith('<p>Hi</p>');
		editor.commands.setContent(swapSignature(editor.getHTML(), { id: 'a-1', content: '<p>Ada</p>' }));
		expect(editor.getHTML()).toMatch(/<p class="mail-sig-start-a1" style="display: ?none;?"><\/p><p>Ada<\/p><p class="mail-sig-end-a1"/);
		editor.commands.setContent(swapSignature(editor.getHTML(), { id: 'b-2', content: '<p>Bob</p>' }));
		const html = editor.getHTML();
		expect(html.match(/mail-sig-start-/g)).toHaveLength(1);
		expect(html).toContain('<p>Hi</p>');
		expect(html).toContain('<p>Bob</p>');
		expect(html).not.toContain('Ada');
	});

	it('replaces the default signature the page data starts a body with', () => {
		// As the backend writes a user's default signature into a new mail's body.
		const started = '<p></p><p class="mail-sig-start-sigadmin1" style="display:none"></p><p>Regards, A</p><p class="mail-sig-end-sigadmin1" style="display:none"></p>';
		const editor = editorWith(started);
		editor.commands.setContent(swapSignature(editor.getHTML(), { id: 'b-2', content: '<p>Bob</p>' }));
		const html = editor.getHTML();
		expect(html.match(/mail-sig-start-/g)).toHaveLength(1);
		expect(html).toContain('mail-sig-start-b2');
		expect(html).not.toContain('Regards, A');
	});
});

describe('pasted images', () => {
	it('refuses an image over 5 MB with its size in four decimals', async () => {
		const editor = editorWith('<p>Hi</p>');
		const upload = vi.fn();
		const alertUser = vi.fn();
		const bytes = 5 * 1_048_576 + 1;
		expect(fitsPasteLimit(5 * 1_048_576)).toBe(true);
		await insertPastedImage(editor, imageFile(bytes), upload, alertUser);
		expect(alertUser).toHaveBeenCalledWith('Image too large! File size: 5.0000 MB. Maximum allowed: 5 MB');
		expect(imageTooLargeText(7_340_032)).toBe('Image too large! File size: 7.0000 MB. Maximum allowed: 5 MB');
		expect(upload).not.toHaveBeenCalled();
	});

	it('shows the placeholder while uploading and then the stored image', async () => {
		const editor = editorWith('<p>Hi</p>');
		editor.commands.focus('end');
		let finish: (value: { url: string; name: string | null }) => void = () => {};
		const pending = insertPastedImage(editor, imageFile(1000), () => new Promise((resolve) => (finish = resolve)), vi.fn());
		expect(editor.getHTML()).toContain(PastedImageTexts.uploading);
		finish({ url: '/api/files/mail-images/a.png', name: null });
		await pending;
		const html = editor.getHTML();
		expect(html).not.toContain(PastedImageTexts.uploading);
		expect(html).toContain('src="/api/files/mail-images/a.png"');
		expect(html).toContain('alt="Pasted image"');
	});

	it('replaces the placeholder with the failure text and alerts when the upload fails', async () => {
		const editor = editorWith('<p>Hi</p>');
		const alertUser = vi.fn();
		await insertPastedImage(editor, imageFile(1000), () => Promise.reject(new Error('500')), alertUser);
		expect(editor.getHTML()).toContain(PastedImageTexts.failed);
		expect(editor.getHTML()).not.toContain(PastedImageTexts.uploading);
		expect(alertUser).toHaveBeenCalledWith('Failed to upload image. Please try again.');
	});
});
