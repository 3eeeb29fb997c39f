import type { ViewerDocument } from './types';

const MAIL_ATTACHMENTS = 'mail-attachments/';

export interface ByteSourceOptions {
	/** Set when the file lives in an organisation's library. */
	organisationId?: string | null;
	/** The preview form is served inline; the download form as an attachment. */
	preview: boolean;
}

const part = encodeURIComponent;

/** The backend path of a file's bytes: the first case that applies wins. */
export function documentBytesPath(document: ViewerDocument, options: ByteSourceOptions): string {
	const suffix = options.preview ? '?preview=true' : '';
	const { id, packageId, documentId, storageKey } = document;
	if (options.organisationId) return `/api/${part(options.organisationId)}/documents/documents/${part(id)}/download${suffix}`;
	if (document.isTenderFile && packageId && !documentId) return `/api/tenders/${part(packageId)}/files/${part(id)}/download${suffix}`;
	if (document.isTenderFile && documentId) return `/api/documents/${part(documentId)}/download${suffix}`;
	if (packageId && id) return `/api/procurement/packages/${part(packageId)}/files/${part(id)}/download${suffix}`;
	if (storageKey?.startsWith(MAIL_ATTACHMENTS)) {
		// The key's own slashes are path segments of the stored file.
		const rest = storageKey.slice(MAIL_ATTACHMENTS.length).split('/').map(part).join('/');
		return `/api/files/mail-attachments/${rest}${suffix}`;
	}
	return `/api/documents/${part(id)}/download${suffix}`;
}
