// Small display rules shared by the document lists.
import { formatSize } from '$lib/components/data-table';
import { readDate } from '$lib/foundation/format/date';
import type { BadgeStyle, DocumentStatus } from './types';

/** "- -" for a missing size, else "1.5 MB". */
export function sizeText(size: number | null | undefined): string {
	return typeof size === 'number' && Number.isFinite(size) ? formatSize(size) : '- -';
}

const BADGE_STYLES: readonly BadgeStyle[] = ['default', 'secondary', 'destructive', 'warning', 'success', 'outline'];

export function statusStyle(statuses: readonly DocumentStatus[] | undefined, name: string | null | undefined): BadgeStyle {
	const style = statuses?.find((status) => status.name === name)?.documentStatusStyle;
	return BADGE_STYLES.find((known) => known === style) ?? 'default';
}

export const badgeClasses: Record<BadgeStyle, string> = {
	default: 'bg-neutral-900 text-white dark:bg-neutral-50 dark:text-neutral-900',
	secondary: 'bg-neutral-100 text-neutral-900 dark:bg-neutral-800 dark:text-neutral-50',
	destructive: 'bg-red-600 text-white',
	warning: 'bg-yellow-500 text-white',
	success: 'bg-green-600 text-white',
	outline: 'border border-neutral-300 bg-white text-neutral-900 dark:border-neutral-700 dark:bg-neutral-950 dark:text-neutral-50'
};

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

/** "05 Mar 2026", or "No date". */
export function revisionDateText(value: string | null | undefined): string {
	const date = readDate(value);
	if (!date) return 'No date';
	const day = String(date.getDate()).padStart(2, '0');
	const month = new Intl.DateTimeFormat('en-US', { month: 'short' }).format(date);
	return `${day} ${month} ${date.getFullYear()}`;
}

