import type { Editor } from '@tiptap/core';

const MEGABYTE = 1_048_576;
export const PASTED_IMAGE_LIMIT_MB = 5;

export const PastedImageTexts = {
	uploading: '🔄 Uploading image...',
	failed: '❌ Failed to upload image. Please try again.',
	failedAlert: 'Failed to upload image. Please try again.',
	defaultName: 'Pasted image'
} as const;

export function imageTooLargeText(bytes: number): string {
	return `Image too large! File size: ${(bytes / MEGABYTE).toFixed(4)} MB. Maximum allowed: ${PASTED_IMAGE_LIMIT_MB} MB`;
}

export function fitsPasteLimit(bytes: number): boolean {
	return bytes <= PASTED_IMAGE_LIMIT_MB * MEGABYTE;
}

/** The image files of a paste. */
export function pastedImageFiles(clipboard: DataTransfer | null): File[] {
	if (!clipboard) return [];
	return [...clipboard.files].filter((file) => file.type.startsWith('image/'));
}

export type StoredImage = { url: string; name?: string | null };
export type ImageUploader = (file: File) => Promise<StoredImage>;

function placeholderRange(editor: Editor): { from: number; to: number } | null {
	let found: { from: number; to: number } | null = null;
	editor.state.doc.descendants((node, pos) => {
		if (found || !node.isText) return !found;
		const at = node.text?.indexOf(PastedImageTexts.uploading) ?? -1;
		if (at >= 0) found = { from: pos + at, to: pos + at + PastedImageTexts.uploading.length };
		return false;
	});
	return found;
}

/**
 * Puts a pasted image into the body: a placeholder text stands at the cursor while the image
 * uploads and is then replaced by the stored image, or by a failure text.
 */
export async function insertPastedImage(editor: Editor, file: File, upload: ImageUploader, alertUser: (text: string) => void): Promise<void> {
	if (!fitsPasteLimit(file.size)) {
		alertUser(imageTooLargeText(file.size));
		return;
	}
	editor.chain().focus().insertContent(PastedImageTexts.uploading).run();
	let stored: StoredImage | null = null;
	try {
		stored = await upload(file);
	} catch {
		stored = null;
	}
	if (editor.isDestroyed) return;
	const range = placeholderRange(editor);
	if (stored?.url) {
		const name = stored.name || PastedImageTexts.defaultName;
		const image = { type: 'image', attrs: { src: stored.url, alt: name, title: name } };
		if (range) editor.chain().insertContentAt(range, image).run();
		else editor.chain().insertContent(image).run();
		return;
	}
	if (range) editor.chain().insertContentAt(range, PastedImageTexts.failed).run();
	alertUser(PastedImageTexts.failedAlert);
}
