// What the mail page's attachment chips do with their files.
import { apiFetch, downloadFile, isDesktop, publicPageUrl, resolveApiUrl } from '$lib/foundation/api';
import { saveResponse, storedFilePath } from '$lib/foundation/file-transfer';
import { toast } from '$lib/foundation/toast';
import { zipName, type MailAttachment, type ZipKind } from './mail-display';

function failure(caught: unknown, fallback: string): string {
	return caught instanceof Error && caught.message ? caught.message : fallback;
}

/** Saves an uploaded file under its name. */
export async function saveAttachmentFile(attachment: MailAttachment): Promise<void> {
	if (!attachment.storageKey) {
		toast.error('Storage key is missing');
		return;
	}
	try {
		await saveResponse(await apiFetch(storedFilePath(attachment.storageKey)), attachment.name);
	} catch (caught) {
		console.error('[Mail Attachments]', caught);
		toast.error(failure(caught, 'Failed to download file'));
	}
}

/** Saves a referenced register document under the attachment's name. */
export async function saveReferencedDocument(attachment: MailAttachment): Promise<void> {
	if (!attachment.referenceId) return;
	try {
		await saveResponse(await apiFetch(`/api/documents/${encodeURIComponent(attachment.referenceId)}/download`), attachment.name, 'Failed to download document');
	} catch (caught) {
		console.error('[Mail Attachments]', caught);
		toast.error('Failed to download document');
	}
}

const ZIP_PATHS: Record<ZipKind, string> = {
	Attachments: '/api/files/mail-attachments/download-all/',
	Documents: '/api/files/mail-attachments/download-documents/'
};

/** Saves the mail's uploaded files, or its referenced documents, as one ZIP. */
export async function saveZip(kind: ZipKind, mail: { id: string; mailNumber?: string | null; subject?: string | null }): Promise<void> {
	try {
		await saveResponse(await apiFetch(`${ZIP_PATHS[kind]}${encodeURIComponent(mail.id)}`), zipName(kind, mail));
	} catch (caught) {
		console.error('[Mail Attachments]', caught);
		toast.error(kind === 'Attachments' ? 'Failed to download attachments' : 'Failed to download documents');
	}
}

/** A stored file in a new window on the web; the shell has no second window, so it saves it. */
export async function openFileElsewhere(attachment: MailAttachment): Promise<void> {
	if (!attachment.storageKey) {
		toast.error('Storage key is missing');
		return;
	}
	if (isDesktop()) {
		try {
			await downloadFile(storedFilePath(attachment.storageKey), attachment.name);
		} catch (caught) {
			console.error('[Mail Attachments]', caught);
			toast.error(failure(caught, 'Failed to download file'));
		}
		return;
	}
	window.open(resolveApiUrl(storedFilePath(attachment.storageKey, 'preview')), '_blank', 'noopener');
}

export async function copyLink(path: string): Promise<void> {
	try {
		await navigator.clipboard.writeText(publicPageUrl(path));
		toast.success('Link copied to clipboard');
	} catch (caught) {
		console.error('[Mail Attachments] copy', caught);
	}
}
