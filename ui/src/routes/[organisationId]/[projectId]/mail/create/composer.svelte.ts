import { failureText, type JsonResult, type Reply } from '$lib/foundation/api';
import type { ComposePageData, MailForm } from './compose-types';
import {
	baselineOf,
	draftIdFromReply,
	initialForm,
	isChanged,
	shouldAutosave,
	submitPath,
	validateForm,
	withoutAttachmentNamed,
	type FormErrors
} from './compose-rules';
import { VisitUploads } from './visit-uploads';

export const AUTOSAVE_INTERVAL_MS = 30_000;

export const ComposeMessages = {
	submitFailed: 'Failed to submit form',
	submitNetwork: 'Failed to submit form. Please try again.',
	draftSaved: 'Draft saved successfully',
	cleanupFailed: 'Failed to cleanup some attachments',
	deleteAttachmentFailed: 'Failed to delete attachment',
	autosaveOn: 'Autosave activated - will save mail to drafts every 30 seconds',
	autosaveOff: 'Autosave deactivated - will not save mail to drafts automatically'
} as const;

export interface ComposerDeps {
	post: (path: string, body: Record<string, unknown>) => Promise<JsonResult<Reply>>;
	deleteFile: (key: string) => Promise<void>;
	notify: { success: (text: string, options?: { duration?: number }) => void; error: (text: string) => void };
	/** Opens another address (the backend's `redirectTo`). */
	open: (address: string) => void;
	/** Shows the page's own edit address without loading the page again. */
	showDraftAddress: (address: string) => void;
}

/** Whether an address is this composition page itself (so following it would only reload the form). */
export function isComposeAddress(address: string): boolean {
	return /\/mail\/create\/?(\?|#|$)/.test(address);
}

/**
 * The composition page's state and its talks with the backend: the form, its baseline, the
 * stored draft it writes over, the files of this visit and the autosave timer.
 */
export class MailComposer {
	form: MailForm = $state(initialForm(undefined));
	baseline = $state('');
	errors: FormErrors = $state({});
	submitting = $state(false);
	autosaving = $state(false);
	private running: Promise<boolean> | null = null;
	draftId: string | null = $state(null);
	/** Attachment names whose stored file is being deleted. */
	deleting: string[] = $state([]);
	autosave = $state(true);
	readonly uploads = new VisitUploads();
	private released = $state(false);
	private timer: ReturnType<typeof setInterval> | null = null;

	readonly changed = $derived(!this.released && isChanged(this.form, this.baseline));

	constructor(
		data: ComposePageData,
		private readonly projectId: string,
		editId: string | null,
		private readonly deps: ComposerDeps
	) {
		this.form = initialForm(data.form?.data);
		this.baseline = baselineOf(this.form);
		this.draftId = editId || this.form.mailId || null;
	}

	/**
	 * The form's controls are locked only while the writer's own save or send runs. An autosave
	 * runs behind the writer's back: locking the editor then would take its focus, and the words
	 * typed after it would go nowhere.
	 */
	get locked(): boolean {
		return this.submitting && !this.autosaving;
	}

	/** Validates and submits. Returns whether the backend stored the mail. */
	async submit(action: 'send' | 'draft', options: { auto?: boolean } = {}): Promise<boolean> {
		if (this.submitting) {
			// Send or Save Draft pressed during an autosave runs once that is done, not never.
			if (options.auto || !this.autosaving || !this.running) return false;
			await this.running;
			if (this.submitting) return false;
		}
		this.running = this.run(action, options);
		return this.running;
	}

	private async run(action: 'send' | 'draft', options: { auto?: boolean }): Promise<boolean> {
		const errors = validateForm(this.form);
		if (!options.auto) this.errors = errors;
		if (Object.keys(errors).length > 0) return false;
		this.submitting = true;
		this.autosaving = options.auto ?? false;
		const form: MailForm = { ...$state.snapshot(this.form), isDraft: action === 'draft' };
		try {
			let result: JsonResult<Reply>;
			try {
				result = await this.deps.post(submitPath(this.projectId, action, action === 'draft' ? this.draftId : null), { ...form });
			} catch {
				this.deps.notify.error(ComposeMessages.submitNetwork);
				return false;
			}
			const { reply } = result;
			if (!reply.success) {
				this.deps.notify.error(failureText(reply, ComposeMessages.submitFailed));
				return false;
			}
			this.uploads.stored(form.attachments);
			const shown = !options.auto && Boolean(reply.message);
			if (shown) this.deps.notify.success(reply.message as string);
			if (action === 'send') this.released = true;
			else if (this.takeOverDraft(form, reply) && !shown) this.deps.notify.success(ComposeMessages.draftSaved);
			this.follow(reply, options.auto ?? false);
			return true;
		} finally {
			this.submitting = false;
			this.autosaving = false;
		}
	}

	// The stored draft's id goes into every later save, so the page never creates a second draft.
	// Returns whether the mail has just become a stored draft.
	private takeOverDraft(saved: MailForm, reply: Reply): boolean {
		const id = draftIdFromReply(reply);
		const wasStored = this.draftId !== null;
		if (id) {
			this.draftId = id;
			this.form.mailId = id;
		}
		this.baseline = baselineOf(saved);
		return !wasStored && this.draftId !== null;
	}

	private follow(reply: Reply, auto: boolean) {
		const target = typeof reply.redirectTo === 'string' && reply.redirectTo !== '' ? reply.redirectTo : null;
		if (target === null) return;
		if (isComposeAddress(target)) {
			if (!this.released) this.deps.showDraftAddress(target);
			else this.deps.open(target);
			return;
		}
		// An autosave never takes the writer away from the page.
		if (!auto) this.deps.open(target);
	}

	/** One autosave turn: saves a draft when the mail qualifies. */
	async autosaveTick(): Promise<void> {
		if (!this.autosave || this.released) return;
		if (!shouldAutosave(this.form, { submitting: this.submitting, draftId: this.draftId })) return;
		await this.submit('draft', { auto: true });
	}

	startAutosave(): void {
		this.stopAutosave();
		this.timer = setInterval(() => void this.autosaveTick(), AUTOSAVE_INTERVAL_MS);
	}

	stopAutosave(): void {
		if (this.timer !== null) clearInterval(this.timer);
		this.timer = null;
	}

	setAutosave(on: boolean): void {
		this.autosave = on;
		this.deps.notify.success(on ? ComposeMessages.autosaveOn : ComposeMessages.autosaveOff, { duration: 3000 });
	}

	/** Drops every attachment of that name; a file of this visit is deleted from storage first. */
	async removeAttachment(name: string): Promise<void> {
		const own = this.form.attachments.flatMap((a) => (a.name === name && a.attachmentType === 'local' && this.uploads.has(a.key) ? [a.key] : []));
		if (own.length > 0) {
			this.deleting = [...this.deleting, name];
			try {
				await Promise.all(own.map((key) => this.deps.deleteFile(key)));
				own.forEach((key) => this.uploads.forget(key));
			} catch {
				this.deps.notify.error(ComposeMessages.deleteAttachmentFailed);
				return;
			} finally {
				this.deleting = this.deleting.filter((entry) => entry !== name);
			}
		}
		this.form.attachments = withoutAttachmentNamed(this.form.attachments, name);
	}

	/** Deletes this visit's files no stored mail refers to, before the page is left. */
	async cleanUp(): Promise<void> {
		if (!(await this.uploads.cleanUp(this.deps.deleteFile))) this.deps.notify.error(ComposeMessages.cleanupFailed);
	}

	/** The Cancel button: nothing is worth keeping, so the guard lets the page go. */
	async discard(): Promise<void> {
		await this.cleanUp();
		this.released = true;
	}
}
