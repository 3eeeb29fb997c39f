// When the two final actions of the upload screen are allowed, and the tooltips that say why not.

export type UploadStatus = 'uploading' | 'uploaded' | 'processing' | 'check' | 'success' | 'error';

export interface ReadinessRow {
	id: string;
	uploadStatus: UploadStatus;
}

export interface ReadinessInput {
	rows: readonly ReadinessRow[];
	selected: ReadonlySet<string>;
	unsaved: ReadonlySet<string>;
}

function isReady(row: ReadinessRow, unsaved: ReadonlySet<string>): boolean {
	return row.uploadStatus === 'success' && !unsaved.has(row.id);
}

/** Both final actions need a selection and every row on the screen Ready and saved. */
export function canFinish({ rows, selected, unsaved }: ReadinessInput): boolean {
	return selected.size > 0 && rows.length > 0 && rows.every((row) => isReady(row, unsaved));
}

const REASONS: { one: string; many: string; counts: (row: ReadinessRow, unsaved: ReadonlySet<string>) => boolean }[] = [
	{ one: 'is unsaved', many: 'are unsaved', counts: (row, unsaved) => unsaved.has(row.id) },
	{ one: 'needs review', many: 'need review', counts: (row) => row.uploadStatus === 'check' },
	{ one: 'is uploading', many: 'are uploading', counts: (row) => row.uploadStatus === 'uploading' },
	{ one: 'needs completion', many: 'need completion', counts: (row) => row.uploadStatus === 'uploaded' },
	{ one: 'is processing', many: 'are processing', counts: (row) => row.uploadStatus === 'processing' },
	{ one: 'has errors', many: 'have errors', counts: (row) => row.uploadStatus === 'error' }
];

/** "2 are unsaved, 1 needs review" over the rows that are not ready. */
export function notReadyReasons(rows: readonly ReadinessRow[], unsaved: ReadonlySet<string>): string {
	const waiting = rows.filter((row) => !isReady(row, unsaved));
	return REASONS.flatMap(({ one, many, counts }) => {
		const count = waiting.filter((row) => counts(row, unsaved)).length;
		return count === 0 ? [] : [`${count} ${count === 1 ? one : many}`];
	}).join(', ');
}

function needsSaving(rows: readonly ReadinessRow[], unsaved: ReadonlySet<string>): number {
	return rows.filter((row) => unsaved.has(row.id) || row.uploadStatus === 'check').length;
}

function documents(count: number): string {
	return count === 1 ? 'document' : 'documents';
}

export function registerTooltip(input: ReadinessInput): string {
	const { rows, selected, unsaved } = input;
	if (rows.length === 0) return 'No documents to register';
	const n = selected.size;
	if (canFinish(input)) {
		return n === 1 ? `All ${n} document is ready for registration` : `All ${n} documents are ready for registration`;
	}
	const reasons = notReadyReasons(rows, unsaved);
	const saving = needsSaving(rows, unsaved);
	const advice =
		saving > 0
			? ` Click "Save Changes" to make the ${documents(saving)} ready.`
			: ' All documents must have "Ready" status and Selected.';
	return reasons ? `Cannot register: ${reasons}.${advice}` : `Cannot register.${advice}`;
}

export function saveTooltip(input: ReadinessInput): string {
	const { rows, selected, unsaved } = input;
	if (rows.length === 0) return 'No documents to save';
	if (selected.size === 0) return 'Select documents to save in temporary files';
	const n = selected.size;
	if (canFinish(input)) return `Save ${n} ${documents(n)} in temporary files`;
	const reasons = notReadyReasons(
		rows.filter((row) => selected.has(row.id)),
		unsaved
	);
	const advice = ' All selected documents must have "Ready" status.';
	return reasons ? `Cannot save: ${reasons}.${advice}` : `Cannot save.${advice}`;
}
