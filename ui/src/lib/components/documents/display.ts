// Small display rules shared by the document lists.
import { formatSize } from '$lib/components/data-table';
import { readDate } from '$lib/foundation/format/date';
import { BADGE_STYLES, type BadgeStyle } from '$lib/components/ui/badge';
import type { DocumentStatus } from './types';

/** "- -" for a missing size, else "1.5 MB". */
export function sizeText(size: number | null | undefined): string {
	return typeof size === 'number' && Number.isFinite(size) ? formatSize(size) : '- -';
}

export function statusStyle(statuses: readonly DocumentStatus[] | undefined, name: string | null | undefined): BadgeStyle {
	const style = statuses?.find((status) => status.name === name)?.documentStatusStyle;
	return BADGE_STYLES.find((known) => known === style) ?? 'default';
}


/** "05 Mar 2026", or "No date". */
export function revisionDateText(value: string | null | undefined): string {
	const date = readDate(value);
	if (!date) return 'No date';
	const day = String(date.getDate()).padStart(2, '0');
	const month = new Intl.DateTimeFormat('en-US', { month: 'short' }).format(date);
	return `${day} ${month} ${date.getFullYear()}`;
}

