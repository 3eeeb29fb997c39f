// What the reading service learns from the first document of a batch and what it is told
// about the rest, and how its readings are matched against the project's option lists.

export interface LearnedPatterns {
	documentNumberExample?: string;
	documentNumberFormat?: string;
	revisionExample?: string;
	revisionFormat?: string;
	dateFormat?: string;
	discipline?: string;
	documentType?: string;
}

const NUMBER_SHAPES: [RegExp, string][] = [
	[/^[A-Z]-\d{3}$/, 'Single letter prefix with hyphen and 3 digits'],
	[/^[A-Z]-\d{2}$/, 'Single letter prefix with hyphen and 2 digits'],
	[/^[A-Z]{2}-\d{3}$/, 'Two letter prefix with hyphen and 3 digits'],
	[/^[A-Z]-\d{3}-\d{2}$/, 'Letter prefix with hyphen, 3 digits, hyphen, and 2 digit sub-number'],
	[/^[A-Z]{2}-[A-Z]-\d{3}$/, 'Two letter type, letter discipline, and 3 digits'],
	[/^[A-Z0-9-]+$/, 'Alphanumeric with hyphens']
];

export function numberFormatDescription(documentNumber: string): string {
	const shape = NUMBER_SHAPES.find(([pattern]) => pattern.test(documentNumber));
	return shape ? `${shape[1]} (e.g., "${documentNumber}")` : `Similar format to "${documentNumber}"`;
}

export function revisionFormat(revision: string): 'letter' | 'number' | 'mixed' {
	const text = revision.trim().toUpperCase();
	if (/^[A-Z]+$/.test(text)) return 'letter';
	if (/^\d+$/.test(text)) return 'number';
	return 'mixed';
}

export function dateFormat(date: string): string {
	if (/^\d{4}-\d{2}-\d{2}$/.test(date)) return 'YYYY-MM-DD';
	const parts = /^(\d{1,2})\/(\d{1,2})\/\d{4}$/.exec(date);
	if (!parts) return 'text';
	if (Number(parts[1]) > 12) return 'DD/MM/YYYY';
	if (Number(parts[2]) > 12) return 'MM/DD/YYYY';
	return 'DD/MM/YYYY';
}

/** A reading's value under its title-case key first, then its field name. */
function readField(result: Record<string, unknown>, titleKey: string, fieldKey: string): string | undefined {
	for (const key of [titleKey, fieldKey]) {
		const value = result[key];
		if (typeof value === 'string' && value.trim() !== '') return value;
		if (typeof value === 'number') return String(value);
	}
	return undefined;
}

export function learnPatterns(result: Record<string, unknown> | null | undefined): LearnedPatterns {
	if (!result) return {};
	const patterns: LearnedPatterns = {};
	const number = readField(result, 'Document Number', 'documentNumber');
	if (number) {
		patterns.documentNumberExample = number;
		patterns.documentNumberFormat = numberFormatDescription(number);
	}
	const revision = readField(result, 'Revision', 'revision');
	if (revision) {
		patterns.revisionExample = revision.trim().toUpperCase();
		patterns.revisionFormat = revisionFormat(revision);
	}
	const date = readField(result, 'Revision Date', 'revisionDate');
	if (date) patterns.dateFormat = dateFormat(date);
	const discipline = readField(result, 'Discipline', 'discipline');
	if (discipline) patterns.discipline = discipline;
	const type = readField(result, 'Type', 'type');
	if (type) patterns.documentType = type;
	return patterns;
}

/** Whether anything worth sending with the rest of the batch was learned. */
export function hasUsefulPatterns(patterns: LearnedPatterns): boolean {
	return Boolean(patterns.documentNumberFormat || patterns.revisionFormat || patterns.dateFormat || patterns.discipline);
}

/** "doc number format, discipline": the learned parts the toast names. */
export function learnedParts(patterns: LearnedPatterns): string {
	const parts: string[] = [];
	if (patterns.documentNumberFormat) parts.push('doc number format');
	if (patterns.revisionFormat) parts.push('revision format');
	if (patterns.discipline) parts.push('discipline');
	return parts.join(', ');
}

export interface NamedOption {
	id: string;
	name: string;
}

/** The first option whose name contains the reading, or is contained in it. */
export function matchByContainment<T extends NamedOption>(options: readonly T[], reading: string | undefined): T | undefined {
	const wanted = reading?.trim().toLowerCase();
	if (!wanted) return undefined;
	return options.find((option) => {
		const name = option.name.toLowerCase();
		return name.includes(wanted) || wanted.includes(name);
	});
}

const DRAFT_LIKE = ['draft', 'for review', 'preliminary', 'issued for review', 'for approval', 'work in progress', 'wip'];

/**
 * A freshly read document is not yet approved by anyone here, so a draft-like status wins
 * over whatever the title block says; then the read status; then the list's first entry.
 */
export function chooseStatus<T extends NamedOption>(statuses: readonly T[], reading: string | undefined): T | undefined {
	const draftLike = statuses.find((status) => DRAFT_LIKE.some((word) => status.name.toLowerCase().includes(word)));
	return draftLike ?? matchByContainment(statuses, reading) ?? statuses[0];
}
