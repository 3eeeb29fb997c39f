import { attachmentSizeText as sizeText } from '$lib/components/mail/mail-display';
import type { DocumentRow, MailAttachment, MailListItem } from './compose-types';

/** The backend takes at most this many local files per mail, each at most this large; the dialog says so and checks neither. */
export const ATTACHMENT_FILE_LIMIT = 8;
export const ATTACHMENT_SIZE_LIMIT_MB = 8;
export const ATTACHMENT_HELP = `You can upload ${ATTACHMENT_FILE_LIMIT} files (up to ${ATTACHMENT_SIZE_LIMIT_MB} MB each)`;

/** A size as the attachment rows show it, in parentheses: "(1.50 MB)" from a megabyte up, else "(12 KB)". */
export function attachmentSizeText(bytes: number): string {
	return `(${sizeText(bytes)})`;
}

export function mailReference(item: MailListItem): MailAttachment {
	return { attachmentType: 'mail-reference', name: `Mail: ${item.subject ?? ''}`, referenceMailId: item.id };
}

export function documentReference(row: DocumentRow): MailAttachment {
	return {
		attachmentType: 'document-reference',
		name: `Document: ${row.documentName ?? ''} (${row.documentNumber ?? ''})`,
		referenceDocumentId: row.id,
		size: row.size ?? undefined
	};
}

/**
 * The documents named in the address that the prefilled form does not reference yet, as
 * references, so a transmittal opened from the register always carries its documents.
 */
export function missingDocumentReferences(
	documentIds: readonly string[],
	attachments: readonly MailAttachment[],
	rows: readonly DocumentRow[]
): MailAttachment[] {
	const referenced = new Set(attachments.flatMap((a) => (a.attachmentType === 'document-reference' ? [a.referenceDocumentId] : [])));
	const byId = new Map(rows.map((row) => [row.id, row]));
	return documentIds.flatMap((id) => {
		const row = byId.get(id);
		return row && !referenced.has(id) ? [documentReference(row)] : [];
	});
}

const ICON_KINDS: Record<string, string> = {};
for (const [kind, extensions] of Object.entries({
	text: 'pdf doc docx txt rtf',
	sheet: 'xls xlsx csv',
	image: 'jpg jpeg png gif svg webp',
	code: 'json js ts html css',
	archive: 'zip rar 7z tar gz',
	audio: 'mp3 wav ogg',
	video: 'mp4 avi mov wmv'
})) {
	for (const extension of extensions.split(' ')) ICON_KINDS[extension] = kind;
}

/** Which icon an attachment row draws, by the extension of its name. */
export function attachmentIconKind(name: string): string {
	const dot = name.lastIndexOf('.');
	return (dot >= 0 && ICON_KINDS[name.slice(dot + 1).toLowerCase()]) || 'file';
}
