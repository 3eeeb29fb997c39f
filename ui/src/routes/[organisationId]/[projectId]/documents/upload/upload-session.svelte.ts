// The state of one visit to the upload screen: its rows, their two form copies, selection,
// and every action that moves rows between the upload states.
import { SvelteSet } from 'svelte/reactivity';
import { counted } from '$lib/foundation/counted';
import { createUploadId, deleteStoredFile, storageKeys, uploadFile } from '$lib/foundation/file-transfer';
import { toast } from '$lib/foundation/toast';
import { documentsApi, isTypedSuccess, loadUploadOptions } from '../shared/documents-api';
import type { OptionLists } from '$lib/components/documents/types';
import { runLimited } from './concurrency';
import { changedFields, failedIdsText, formFromReply, fullSaveBody, nonEmptyBody, type FormData } from './form-state';
import { chooseStatus, hasUsefulPatterns, learnPatterns, learnedParts, matchByContainment, type LearnedPatterns } from './patterns';
import type { UploadStatus } from './readiness';

export interface UploadRow {
	id: string;
	documentId: string;
	name: string;
	size: number;
	type: string;
	progress: number;
	speed?: number;
	lastLoaded?: number;
	lastTime?: number;
	uploadStatus: UploadStatus;
	error: string;
	registerId?: string;
	organisationUserId?: string;
	/** Where this visit stored the file; rows loaded for editing have none and are never deleted. */
	storageKey?: string;
}

/** A row whose file this visit is storing or stored: leaving or removing it deletes what it made. */
function madeHere(row: UploadRow): boolean {
	return row.uploadStatus === 'uploading' || !!row.storageKey;
}

/** The preview exists only once the provisional entry does, not as soon as the bytes are stored. */
export function previewReady(row: UploadRow | undefined): row is UploadRow {
	return !!row?.documentId && row.uploadStatus !== 'uploading' && row.uploadStatus !== 'error';
}

/** The grid saves every selected unsaved row that holds metadata to save, reviewed or not. */
export function gridSavableRow(row: UploadRow, unsaved: ReadonlySet<string>): boolean {
	return unsaved.has(row.id) && (row.uploadStatus === 'success' || row.uploadStatus === 'uploaded' || row.uploadStatus === 'check');
}

/** The reading service answers success with no fields when it found nothing. */
function foundNothing(data: Record<string, unknown> | null): boolean {
	if (!data || data.nothingFound === true || data.found === false) return true;
	return !Object.values(data).some((value) => value !== null && value !== undefined && value !== '');
}

type ProcessOutcome = { kind: 'found'; data: Record<string, unknown> } | { kind: 'nothing' } | { kind: 'failed' } | { kind: 'cancelled' };

const AI_LIMIT = 4;
const FORM_RETRIES = 3;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export class UploadSession {
	rows = $state<UploadRow[]>([]);
	forms = $state<Record<string, FormData>>({});
	saved = $state<Record<string, FormData>>({});
	unsaved = new SvelteSet<string>();
	selected = new SvelteSet<string>();
	viewing = $state<string | null>(null);
	aiRunning = $state(false);
	lists = $state<OptionLists | null>(null);
	// Bookkeeping nothing renders: plain collections on purpose.
	// eslint-disable-next-line svelte/prefer-svelte-reactivity
	#uploads = new Map<string, AbortController>();
	#ai: AbortController | null = null;
	// eslint-disable-next-line svelte/prefer-svelte-reactivity
	#formsRequested = new Set<string>();
	// The latest form read per row: an older read that answers later must not overwrite it.
	// eslint-disable-next-line svelte/prefer-svelte-reactivity
	#formReads = new Map<string, number>();

	constructor(private readonly organisationId: string, private readonly projectId: string) {}

	get uploading(): boolean {
		return this.rows.some((row) => row.uploadStatus === 'uploading');
	}

	/** Uploads of this visit, running or stored, that leaving now would discard. */
	get guarded(): boolean {
		return this.rows.some(madeHere);
	}

	row(id: string): UploadRow | undefined {
		return this.rows.find((row) => row.id === id);
	}

	selectedRows(): UploadRow[] {
		return this.rows.filter((row) => this.selected.has(row.id));
	}

	// ── adding files ──────────────────────────────────────────────

	addFiles(files: readonly File[]): Promise<void[]> {
		const started = files.map((file) => {
			const row: UploadRow = { id: createUploadId(), documentId: '', name: file.name, size: file.size, type: file.type || 'application/octet-stream', progress: 0, uploadStatus: 'uploading', error: '' };
			this.rows.push(row);
			return { file, row: this.rows[this.rows.length - 1] };
		});
		const last = started.at(-1);
		if (last) this.viewing = last.row.id;
		return Promise.all(started.map(({ file, row }) => this.#upload(file, row)));
	}

	async #upload(file: File, row: UploadRow): Promise<void> {
		const abort = new AbortController();
		this.#uploads.set(row.id, abort);
		const key = storageKeys.document(row.id, file.name);
		try {
			const reference = await uploadFile(file, { key, projectId: this.projectId, organisationId: this.organisationId }, { signal: abort.signal, progress: row });
			row.storageKey = key;
			row.documentId = reference.documentId;
			if (abort.signal.aborted) return void (await this.#deleteMade(row));
			const created = await documentsApi.create({
				documentId: reference.documentId,
				documentNumber: `DOC-${row.id}`,
				title: file.name,
				revision: '1',
				discipline: 'General',
				organisationId: this.organisationId
			});
			// Cancelled or left while the entry was being made: nobody will see it.
			if (abort.signal.aborted) return void (await this.#deleteMade(row));
			if (!created.ok) throw new Error(created.reply.message || 'Failed to create register entry');
			row.registerId = created.reply.data?.registerId;
			row.organisationUserId = created.reply.data?.organisationUserId;
			row.progress = 100;
			row.uploadStatus = 'uploaded';
			toast.success(`Successfully uploaded ${file.name}`);
			void this.loadForm(row.id);
		} catch (error) {
			if (abort.signal.aborted || !this.row(row.id)) return void (await this.#deleteMade(row));
			row.uploadStatus = 'error';
			row.error = error instanceof Error && error.message ? error.message : 'Upload failed';
			toast.error(`Failed to upload ${file.name}`);
		} finally {
			this.#uploads.delete(row.id);
		}
	}

	/** Deletes the stored object and the record an upload made; failures are only logged. */
	async #deleteMade(row: UploadRow): Promise<void> {
		try {
			if (row.storageKey) await deleteStoredFile(row.storageKey);
			if (row.documentId) await documentsApi.remove(row.documentId);
		} catch (error) {
			console.error('[documents/upload] discard', error);
		}
	}

	cancelUploads(): void {
		const running = this.rows.filter((row) => row.uploadStatus === 'uploading');
		for (const row of running) {
			this.#uploads.get(row.id)?.abort();
			this.selected.delete(row.id);
		}
		this.rows = this.rows.filter((row) => row.uploadStatus !== 'uploading');
		toast.info('Cancelled ongoing uploads');
	}

	// ── form data ─────────────────────────────────────────────────

	async loadForm(rowId: string, force = false): Promise<boolean> {
		const row = this.row(rowId);
		if (!row?.documentId || (!force && this.#formsRequested.has(rowId))) return false;
		this.#formsRequested.add(rowId);
		const read = (this.#formReads.get(rowId) ?? 0) + 1;
		this.#formReads.set(rowId, read);
		for (let attempt = 0; attempt <= FORM_RETRIES; attempt += 1) {
			const result = await documentsApi.read(row.documentId).catch(() => null);
			if (this.#formReads.get(rowId) !== read) return false;
			if (result?.ok && result.reply.success && result.reply.data) {
				const form = formFromReply(row.documentId, result.reply.data as unknown as Record<string, unknown>);
				this.forms[rowId] = { ...form };
				this.saved[rowId] = { ...form };
				return true;
			}
			const retryable = result === null || result.status === 404 || result.status === 500;
			if (!retryable || attempt === FORM_RETRIES) break;
			await sleep(1000);
		}
		toast.error(`Failed to ${force ? 'reload' : 'load'} document details for ${row.documentId}`);
		return false;
	}

	/** Re-checks one row after an edit; a row awaiting review stays unsaved until it is saved. */
	touch(rowId: string): void {
		const current = this.forms[rowId];
		const saved = this.saved[rowId];
		if (!current || !saved) return;
		const differs = changedFields(current, saved, false).length > 0;
		if (differs || this.row(rowId)?.uploadStatus === 'check') this.unsaved.add(rowId);
		else this.unsaved.delete(rowId);
	}

	#markSaved(rowId: string): void {
		const row = this.row(rowId);
		if (row) row.uploadStatus = 'success';
		if (this.forms[rowId]) this.saved[rowId] = { ...this.forms[rowId] };
		this.unsaved.delete(rowId);
	}

	async saveDetails(rowId: string): Promise<void> {
		const form = this.forms[rowId];
		if (!form) return;
		const result = await documentsApi.register(fullSaveBody(form)).catch(() => null);
		if (result && isTypedSuccess(result)) {
			toast.success('Document updated successfully');
			this.#markSaved(rowId);
			return;
		}
		toast.error('Failed to update document', { description: 'There was an error updating the document. Please try again.', duration: 4000, position: 'top-center' });
	}

	async saveGridRow(rowId: string): Promise<void> {
		const form = this.forms[rowId];
		const row = this.row(rowId);
		if (!form || !row) return;
		const result = await documentsApi.register(nonEmptyBody(form, false)).catch(() => null);
		if (result && isTypedSuccess(result)) {
			toast.success(`Document ${row.name} saved successfully`);
			this.#markSaved(rowId);
			return;
		}
		toast.error(`Failed to save ${row.name}`, { description: result?.reply.message, duration: 4000 });
	}

	gridSavable(): UploadRow[] {
		return this.selectedRows().filter((row) => gridSavableRow(row, this.unsaved));
	}

	async saveGrid(): Promise<void> {
		const rows = this.gridSavable();
		const documents = rows.filter((row) => this.forms[row.id]).map((row) => nonEmptyBody(this.forms[row.id], true));
		const result = await documentsApi.registerGrid(documents).catch(() => null);
		const type = result?.ok ? result.reply.type : undefined;
		if (type === 'success' && result) {
			toast.success(result.reply.message ?? 'Documents saved');
			rows.forEach((row) => this.#markSaved(row.id));
			await Promise.all(this.rows.filter((row) => this.forms[row.id]).map((row) => this.loadForm(row.id, true)));
			return;
		}
		if (type === 'partial' && result) {
			const failed = result.reply.details?.failedIds ?? [];
			toast.warning(result.reply.message ?? 'Some documents were not saved', { description: failedIdsText(result.reply.details?.failedIds), duration: 4000 });
			rows.filter((row) => !failed.includes(row.documentId)).forEach((row) => this.#markSaved(row.id));
			return;
		}
		toast.error('Failed to save changes', { description: result?.reply.message, duration: 4000, position: 'top-center' });
	}

	async bulkUpdate(fields: Record<string, string>): Promise<boolean> {
		const rows = this.selectedRows();
		const result = await documentsApi.bulkUpdate({ documentIds: rows.map((row) => row.documentId), ...fields }).catch(() => null);
		if (!result || !isTypedSuccess(result)) {
			toast.error('Failed to update documents', { description: result?.reply.message });
			return false;
		}
		toast.success('Documents updated successfully');
		for (const row of rows) {
			row.uploadStatus = 'success';
			this.unsaved.delete(row.id);
			await this.loadForm(row.id, true);
		}
		return true;
	}

	// ── removing and leaving ──────────────────────────────────────

	/**
	 * Takes the selected rows off the list. What this visit uploaded is deleted first (a row
	 * still uploading is stopped and cleans up after itself); documents handed over for bulk
	 * editing are registered documents and are never deleted here.
	 */
	async removeSelected(): Promise<void> {
		const rows = this.selectedRows();
		if (rows.length === 0) {
			toast.error('Please select documents to delete');
			return;
		}
		for (const row of rows) {
			try {
				const running = this.#uploads.get(row.id);
				if (running) {
					running.abort();
				} else if (row.storageKey) {
					await deleteStoredFile(row.storageKey).catch(() => Promise.reject(new Error('Failed to delete file from storage')));
					if (row.documentId) {
						const result = await documentsApi.remove(row.documentId).catch(() => null);
						if (!result?.ok) throw new Error('Failed to delete document from database');
					}
				}
				this.#drop(row.id);
				toast.success('File deleted successfully');
			} catch (error) {
				toast.error(`Failed to delete ${row.name}: ${error instanceof Error ? error.message : String(error)}`);
			}
		}
	}

	#drop(rowId: string): void {
		this.rows = this.rows.filter((row) => row.id !== rowId);
		this.selected.delete(rowId);
		this.unsaved.delete(rowId);
		if (this.viewing === rowId) this.viewing = this.rows.at(-1)?.id ?? null;
	}

	/**
	 * Leaving: stops every transfer and deletes what this visit made, in parallel. A transfer
	 * still running deletes its own leftovers once its request returns.
	 */
	async discard(): Promise<void> {
		const stored = this.rows.filter((row) => row.storageKey && !this.#uploads.has(row.id));
		this.#uploads.forEach((abort) => abort.abort());
		this.rows = [];
		this.selected.clear();
		await Promise.all(stored.map((row) => this.#deleteMade(row)));
	}

	// ── finishing ─────────────────────────────────────────────────

	/** Registered or parked rows leave the list; the others stay, still guarded. */
	#settle(rows: readonly UploadRow[]): void {
		rows.forEach((row) => this.#drop(row.id));
	}

	async register(): Promise<boolean> {
		const rows = this.selectedRows();
		const result = await documentsApi.registerStatus(rows.map((row) => row.documentId)).catch(() => null);
		if (!result || !isTypedSuccess(result)) {
			toast.error('Failed to register documents');
			return false;
		}
		this.#settle(rows);
		toast.success('Documents registered successfully');
		return true;
	}

	async saveInTemp(): Promise<boolean> {
		const rows = this.selectedRows();
		if (rows.length === 0) {
			toast.error('Please select at least one document to save');
			return false;
		}
		const result = await documentsApi.tempStatus(rows.map((row) => row.documentId)).catch(() => null);
		if (!result || !isTypedSuccess(result)) {
			toast.error('Failed to save in temporary files');
			return false;
		}
		this.#settle(rows);
		toast.success('Documents saved in temporary files');
		return true;
	}

	// ── reading service ───────────────────────────────────────────

	async aiComplete(): Promise<void> {
		const selection = this.selectedRows();
		if (selection.length === 0) return void toast.error('Please select at least one document to process');
		const pdfs = selection.filter((row) => row.name.toLowerCase().endsWith('.pdf') && row.documentId);
		if (pdfs.length === 0) return void toast.error('Please select at least one PDF document to process');
		const abort = new AbortController();
		this.#ai = abort;
		this.aiRunning = true;
		const outcomes: ProcessOutcome[] = [];
		const process = async (row: UploadRow, patterns?: LearnedPatterns) => {
			const outcome = await this.#process(row, patterns, abort.signal);
			outcomes.push(outcome);
			return outcome;
		};
		try {
			if (pdfs.length === 1) {
				await process(pdfs[0]);
			} else {
				toast.info('Learning patterns from first document...');
				const first = await process(pdfs[0]);
				if (!abort.signal.aborted) {
					const patterns = learnPatterns(first.kind === 'found' ? first.data : null);
					const useful = hasUsefulPatterns(patterns);
					if (useful) toast.info(`Learned patterns: ${learnedParts(patterns)}`);
					const rest = pdfs.slice(1);
					toast.info(`Processing ${rest.length} remaining documents${useful ? ' with learned patterns' : ''}...`);
					await runLimited(rest, AI_LIMIT, async (row) => void (await process(row, useful ? patterns : undefined)));
				}
			}
			if (abort.signal.aborted) return void toast.info('AI processing cancelled');
			reportRun(outcomes, pdfs.length);
		} catch (error) {
			toast.error('Failed to process documents', { description: error instanceof Error ? error.message : String(error) });
		} finally {
			this.aiRunning = false;
			this.#ai = null;
		}
	}

	cancelAi(): void {
		toast.info('Cancelling AI processing...');
		this.#ai?.abort();
	}

	async #process(row: UploadRow, patterns: LearnedPatterns | undefined, signal: AbortSignal): Promise<ProcessOutcome> {
		if (signal.aborted) return { kind: 'cancelled' };
		row.uploadStatus = 'processing';
		const toastId = `ai-${row.id}`;
		toast.loading(`AI Processing ${row.name}...`, { id: toastId });
		const result = await documentsApi.process(row.documentId, patterns as Record<string, unknown> | undefined, signal).catch((error: unknown) => error);
		if (signal.aborted) {
			row.uploadStatus = 'uploaded';
			toast.dismiss(toastId);
			return { kind: 'cancelled' };
		}
		if (result instanceof Error || !(result as { ok: boolean }).ok || !(result as { reply: { success?: boolean } }).reply.success) {
			row.uploadStatus = 'error';
			row.error = result instanceof Error ? result.message : ((result as { reply: { message?: string } }).reply.message ?? 'Processing failed');
			toast.error(`Failed to process ${row.name}`, { id: toastId });
			return { kind: 'failed' };
		}
		const data = (result as { reply: { data?: Record<string, unknown> } }).reply.data ?? null;
		if (foundNothing(data)) {
			// Nothing to review: the row still needs completing by hand.
			row.uploadStatus = 'uploaded';
			toast.info(`No document details found in ${row.name}`, { id: toastId });
			return { kind: 'nothing' };
		}
		row.uploadStatus = 'check';
		toast.success(`Successfully processed ${row.name}`, { id: toastId });
		await this.#autoSelect(row, data as Record<string, unknown>);
		await this.loadForm(row.id, true);
		this.unsaved.add(row.id);
		return { kind: 'found', data: data as Record<string, unknown> };
	}

	async #autoSelect(row: UploadRow, data: Record<string, unknown>): Promise<void> {
		this.lists ??= await loadUploadOptions(this.organisationId, this.projectId).catch(() => null);
		if (!this.lists) return;
		const read = (title: string, field: string) => {
			const value = data[title] ?? data[field];
			return typeof value === 'string' ? value : undefined;
		};
		const fields: Record<string, string> = {};
		const type = matchByContainment(this.lists.documentTypes, read('Type', 'type'));
		const discipline = matchByContainment(this.lists.documentDisciplines, read('Discipline', 'discipline'));
		const status = chooseStatus(this.lists.documentStatuses, read('Status', 'status'));
		if (type) fields.typeId = type.id;
		if (status) fields.statusId = status.id;
		if (discipline) fields.disciplineId = discipline.id;
		if (Object.keys(fields).length === 0) return;
		const result = await documentsApi.updateFields(row.documentId, fields).catch(() => null);
		if (result?.ok) toast.success(`Auto-selected Type, Status, and Discipline for ${row.name}`, { description: 'Please review and save the changes' });
	}

	// ── hand-offs ─────────────────────────────────────────────────

	loadForEditing(records: unknown): void {
		if (!Array.isArray(records)) throw new Error('not a list');
		for (const record of records as Record<string, unknown>[]) {
			const documentId = String(record.documentId ?? record.id ?? '');
			if (!documentId) throw new Error('record without identifier');
			const row: UploadRow = {
				id: createUploadId(),
				documentId,
				name: String(record.fileName ?? ''),
				size: Number(record.contentLength ?? 0),
				type: String(record.contentType ?? 'application/octet-stream'),
				progress: 100,
				uploadStatus: 'uploaded',
				error: ''
			};
			this.rows.push(row);
			this.selected.add(row.id);
			void this.loadForm(row.id);
		}
		this.viewing = this.rows.at(-1)?.id ?? null;
		toast.success(counted('Loaded {count} documents for editing', this.rows.length));
	}
}

/** The closing message of an AI Complete run; a run that found nothing says so. */
function reportRun(outcomes: readonly ProcessOutcome[], total: number): void {
	const found = outcomes.filter((outcome) => outcome.kind === 'found').length;
	const nothing = outcomes.filter((outcome) => outcome.kind === 'nothing').length;
	const nothingText = counted('No document details found in {count} document{s}', nothing);
	if (found === total) toast.success(`All ${total} documents processed successfully`);
	else if (nothing === total) toast.warning(nothingText);
	else toast.info(`Processed ${found} of ${total} documents`, nothing > 0 ? { description: nothingText } : undefined);
}

/** Sets a freshly uploaded revision's form from the document it supersedes. */
export async function applyRevisionMetadata(session: UploadSession, rowId: string, metadata: Partial<FormData>): Promise<void> {
	await session.loadForm(rowId, true);
	const form = session.forms[rowId];
	if (!form) return;
	const next: FormData = {
		...form,
		documentNumber: metadata.documentNumber ?? '',
		title: metadata.title ?? '',
		typeId: metadata.typeId ?? null,
		revision: metadata.revision ?? '',
		statusId: metadata.statusId ?? null,
		disciplineId: metadata.disciplineId ?? null,
		authorOrganisationId: metadata.authorOrganisationId ?? null,
		notes: metadata.notes ?? ''
	};
	session.forms[rowId] = { ...next };
	session.saved[rowId] = { ...next };
}
