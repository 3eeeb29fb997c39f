import type { MailAttachment } from './compose-types';

/**
 * The storage keys of local files uploaded during this visit that no stored mail refers to yet.
 * Leaving the page deletes them; a successful save or send hands them to the stored mail, after
 * which they are never deleted by this page.
 */
export class VisitUploads {
	private readonly keys = new Set<string>();

	add(key: string): void {
		this.keys.add(key);
	}

	has(key: string): boolean {
		return this.keys.has(key);
	}

	forget(key: string): void {
		this.keys.delete(key);
	}

	/**
	 * A save or send succeeded with these attachments: the stored mail now owns those files.
	 * Files still waiting in the upload dialog (never attached) stay this visit's own.
	 */
	stored(attachments: readonly MailAttachment[]): void {
		for (const key of localKeys(attachments)) this.keys.delete(key);
	}

	/**
	 * Deletes this visit's files that the form does not carry into a stored mail. Returns
	 * whether every deletion succeeded; the ones that failed stay listed.
	 */
	async cleanUp(deleteFile: (key: string) => Promise<void>): Promise<boolean> {
		const keys = [...this.keys];
		const outcomes = await Promise.allSettled(keys.map((key) => deleteFile(key)));
		outcomes.forEach((outcome, index) => {
			if (outcome.status === 'fulfilled') this.keys.delete(keys[index]);
		});
		return outcomes.every((outcome) => outcome.status === 'fulfilled');
	}

	get size(): number {
		return this.keys.size;
	}
}

/** The local file keys a form refers to. */
export function localKeys(attachments: readonly MailAttachment[]): string[] {
	return attachments.flatMap((a) => (a.attachmentType === 'local' ? [a.key] : []));
}
