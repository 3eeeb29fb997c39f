// What kind of file a name or content type stands for, for icons and inline previews.

export type FileKind = 'pdf' | 'spreadsheet' | 'word' | 'presentation' | 'image' | 'model' | 'other';

const BY_EXTENSION: Record<string, FileKind> = {
	pdf: 'pdf',
	xlsx: 'spreadsheet',
	xls: 'spreadsheet',
	csv: 'spreadsheet',
	xlsm: 'spreadsheet',
	xlsb: 'spreadsheet',
	docx: 'word',
	doc: 'word',
	pptx: 'presentation',
	ppt: 'presentation',
	jpg: 'image',
	jpeg: 'image',
	png: 'image',
	gif: 'image',
	bmp: 'image',
	webp: 'image',
	svg: 'image',
	ifc: 'model'
};

const BY_CONTENT_TYPE: [FileKind, string[]][] = [
	['pdf', ['pdf']],
	['spreadsheet', ['excel', 'xlsx', 'xls', 'spreadsheet']],
	['word', ['word', 'docx', 'msword']],
	['presentation', ['powerpoint', 'pptx', 'presentation']],
	['image', ['image/']],
	['model', ['ifc']]
];

/** The extension decides first; without a known one, the content type by substring. */
export function fileKind(fileName: string | null | undefined, contentType?: string | null): FileKind {
	const name = fileName ?? '';
	const dot = name.lastIndexOf('.');
	const byName = dot >= 0 ? BY_EXTENSION[name.slice(dot + 1).toLowerCase()] : undefined;
	if (byName) return byName;
	const type = (contentType ?? '').toLowerCase();
	return BY_CONTENT_TYPE.find(([, needles]) => needles.some((needle) => type.includes(needle)))?.[0] ?? 'other';
}

export function isPdf(fileName: string | null | undefined, contentType?: string | null): boolean {
	return contentType === 'application/pdf' || (fileName ?? '').toLowerCase().endsWith('.pdf');
}

export type InlinePreview = 'frame' | 'image' | 'none';

/** What the edit forms can show inline: PDFs in a frame, common pictures as images. */
export function inlinePreviewKind(fileName: string | null | undefined): InlinePreview {
	const name = (fileName ?? '').toLowerCase();
	if (name.endsWith('.pdf')) return 'frame';
	return ['.jpg', '.jpeg', '.png', '.gif', '.webp'].some((ending) => name.endsWith(ending)) ? 'image' : 'none';
}
