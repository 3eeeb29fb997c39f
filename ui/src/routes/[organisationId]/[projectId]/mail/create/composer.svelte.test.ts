import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { JsonResult, Reply } from '$lib/foundation/api';
import { AUTOSAVE_INTERVAL_MS, ComposeMessages, MailComposer, type ComposerDeps } from './composer.svelte';
import type { ComposePageData, LocalAttachment } from './compose-types';

const ready = { mailType: 't1', to: ['ada@x.io|ou1'], subject: 'Site access' };

function local(name: string, key: string): LocalAttachment {
	return { attachmentType: 'local', name, size: 10, type: 'text/plain', key };
}

function harness(data: ComposePageData = { form: { data: ready } }, editId: string | null = null) {
	let nextDraft = 1;
	const post = vi.fn(async (path: string, body: Record<string, unknown>): Promise<JsonResult<Reply>> => {
		void body;
		const edit = new URLSearchParams(path.split('?')[1]).get('edit');
		const id = edit ?? `d${nextDraft++}`;
		return { ok: true, status: 200, reply: { success: true, message: 'Saved', redirectTo: `/o/p/mail/create?edit=${id}` } };
	});
	const deps = {
		post,
		deleteFile: vi.fn(async (key: string) => {
			void key;
		}),
		notify: { success: vi.fn(), error: vi.fn() },
		open: vi.fn(),
		showDraftAddress: vi.fn()
	} satisfies ComposerDeps;
	const composer = new MailComposer(data, 'p1', editId, deps);
	return { composer, deps, post };
}

describe('autosave', () => {
	beforeEach(() => vi.useFakeTimers());
	afterEach(() => vi.useRealTimers());

	it('stores a new mail once and then writes over that one draft', async () => {
		const { composer, post, deps } = harness();
		composer.startAutosave();
		await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
		expect(post).toHaveBeenCalledTimes(1);
		expect(post.mock.calls[0][0]).toBe('/api/projects/p1/mail?action=draft');
		expect(composer.draftId).toBe('d1');
		expect(composer.form.mailId).toBe('d1');
		expect(deps.showDraftAddress).toHaveBeenCalledWith('/o/p/mail/create?edit=d1');
		expect(deps.notify.success).toHaveBeenCalledWith(ComposeMessages.draftSaved);

		// Nothing beyond type, To and subject: a stored draft is left alone.
		await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
		expect(post).toHaveBeenCalledTimes(1);

		composer.form.body = '<p>More</p>';
		await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS * 2);
		expect(post.mock.calls.map((call) => call[0])).toEqual([
			'/api/projects/p1/mail?action=draft',
			'/api/projects/p1/mail?action=draft&edit=d1',
			'/api/projects/p1/mail?action=draft&edit=d1'
		]);
		expect(post.mock.calls[2][1]).toMatchObject({ mailId: 'd1', isDraft: true, body: '<p>More</p>' });
		// An autosave stays on the page and keeps quiet about the backend's message.
		expect(deps.open).not.toHaveBeenCalled();
		expect(deps.notify.success).not.toHaveBeenCalledWith('Saved');
		composer.stopAutosave();
	});

	it('leaves the form live while it saves, and a Send pressed meanwhile goes out after it', async () => {
		const { composer, post } = harness();
		let finish = () => {};
		post.mockImplementationOnce(
			() => new Promise((resolve) => (finish = () => resolve({ ok: true, status: 200, reply: { success: true, redirectTo: '/o/p/mail/create?edit=d1' } })))
		);
		composer.form.body = '<p>typed</p>';
		const saving = composer.autosaveTick();
		expect(composer.submitting).toBe(true);
		expect(composer.locked).toBe(false);
		const sending = composer.submit('send');
		finish();
		await saving;
		expect(await sending).toBe(true);
		expect(post.mock.calls.map((call) => call[0])).toEqual(['/api/projects/p1/mail?action=draft', '/api/projects/p1/mail?action=send']);
		expect(post.mock.calls[1][1]).toMatchObject({ mailId: 'd1', isDraft: false });

		// The writer's own save locks the form until it is done.
		const { composer: other } = harness();
		const saved = other.submit('draft');
		expect(other.locked).toBe(true);
		await saved;
		expect(other.locked).toBe(false);
	});

	it('writes over the draft the page was opened to edit', async () => {
		const { composer, post } = harness({ form: { data: { ...ready, body: '<p>x</p>', mailId: 'd7' } } }, 'd7');
		await composer.autosaveTick();
		expect(post.mock.calls[0][0]).toBe('/api/projects/p1/mail?action=draft&edit=d7');
	});

	it('saves nothing while switched off or while the mail lacks a subject', async () => {
		const off = harness();
		off.composer.autosave = false;
		await off.composer.autosaveTick();
		const blank = harness({ form: { data: { ...ready, subject: '' } } });
		await blank.composer.autosaveTick();
		expect(off.post).not.toHaveBeenCalled();
		expect(blank.post).not.toHaveBeenCalled();
		expect(blank.composer.errors).toEqual({});
	});
});

describe('submitting', () => {
	it('shows the rules and sends nothing when the form is invalid', async () => {
		const { composer, post } = harness({ form: { data: { ...ready, to: [] } } });
		expect(await composer.submit('draft')).toBe(false);
		expect(composer.errors.to).toBe('At least one recipient is required');
		expect(post).not.toHaveBeenCalled();
	});

	it('reports refusals and network failures with their texts and stays', async () => {
		const { composer, post, deps } = harness();
		post.mockResolvedValueOnce({ ok: false, status: 400, reply: { success: false, error: 'No such type' } });
		post.mockResolvedValueOnce({ ok: false, status: 500, reply: {} });
		post.mockRejectedValueOnce(new TypeError('offline'));
		for (let i = 0; i < 3; i++) await composer.submit('send');
		expect(deps.notify.error.mock.calls).toEqual([['No such type'], ['Failed to submit form'], ['Failed to submit form. Please try again.']]);
		expect(deps.open).not.toHaveBeenCalled();
		expect(composer.submitting).toBe(false);
	});

	it('follows the redirect after sending and no longer holds the page', async () => {
		const { composer, post, deps } = harness();
		composer.form.body = '<p>Body</p>';
		post.mockResolvedValueOnce({ ok: true, status: 200, reply: { success: true, message: 'Mail sent', redirectTo: '/o/p/mail/m1' } });
		expect(composer.changed).toBe(true);
		await composer.submit('send');
		expect(post.mock.calls[0][1]).toMatchObject({ isDraft: false, body: '<p>Body</p>' });
		expect(deps.notify.success).toHaveBeenCalledWith('Mail sent');
		expect(deps.open).toHaveBeenCalledWith('/o/p/mail/m1');
		expect(composer.changed).toBe(false);
	});
});

describe('files of this visit', () => {
	it('never deletes on leave a file that a saved draft refers to', async () => {
		const { composer, deps } = harness();
		composer.form.attachments = [local('a.txt', 'mail-attachments/a.txt')];
		composer.uploads.add('mail-attachments/a.txt');
		composer.uploads.add('mail-attachments/waiting.txt'); // still in the upload dialog
		await composer.submit('draft');
		await composer.cleanUp();
		expect(deps.deleteFile.mock.calls).toEqual([['mail-attachments/waiting.txt']]);
	});

	it('deletes this visit\'s files on cancel and reports a failed deletion', async () => {
		const { composer, deps } = harness();
		composer.uploads.add('mail-attachments/a.txt');
		composer.uploads.add('mail-attachments/b.txt');
		deps.deleteFile.mockRejectedValueOnce(new Error('nope'));
		await composer.discard();
		expect(deps.deleteFile).toHaveBeenCalledTimes(2);
		expect(deps.notify.error).toHaveBeenCalledWith('Failed to cleanup some attachments');
		expect(composer.changed).toBe(false);
	});

	it('removing an attachment deletes only files of this visit, and keeps it when that fails', async () => {
		const { composer, deps } = harness({
			form: { data: { ...ready, attachments: [local('old.txt', 'mail-attachments/old.txt'), local('new.txt', 'mail-attachments/new.txt')] } }
		});
		composer.uploads.add('mail-attachments/new.txt');
		await composer.removeAttachment('old.txt');
		expect(deps.deleteFile).not.toHaveBeenCalled();
		deps.deleteFile.mockRejectedValueOnce(new Error('nope'));
		await composer.removeAttachment('new.txt');
		expect(deps.notify.error).toHaveBeenCalledWith('Failed to delete attachment');
		expect(composer.form.attachments.map((a) => a.name)).toEqual(['new.txt']);
		await composer.removeAttachment('new.txt');
		expect(composer.form.attachments).toEqual([]);
		expect(composer.uploads.size).toBe(0);
	});
});
