import { fileExtension } from './file-name';

const TYPES_BY_EXTENSION: Readonly<Record<string, string>> = {
	ifc: 'application/ifc',
	pdf: 'application/pdf',
	doc: 'application/msword',
	docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
	xls: 'application/vnd.ms-excel',
	xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
	ppt: 'application/vnd.ms-powerpoint',
	pptx: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
	txt: 'text/plain',
	csv: 'text/csv',
	jpg: 'image/jpeg',
	jpeg: 'image/jpeg',
	png: 'image/png',
	gif: 'image/gif',
	webp: 'image/webp',
	svg: 'image/svg+xml',
	zip: 'application/zip',
	rar: 'application/x-rar-compressed'
};

const FALLBACK_TYPE = 'application/octet-stream';

/** The browser's type for the file; when it has none, the type its extension implies. */
export function contentTypeOf(file: { name: string; type: string }): string {
	if (file.type) return file.type;
	return Object.hasOwn(TYPES_BY_EXTENSION, fileExtension(file.name))
		? TYPES_BY_EXTENSION[fileExtension(file.name)]
		: FALLBACK_TYPE;
}
