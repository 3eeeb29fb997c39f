// The upload screen's orchestration against scripted backend replies: what each action sends,
// which rows it keeps, and what it deletes.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const transfer = vi.hoisted(() => ({
	uploadFile: vi.fn(),
	deleteStoredFile: vi.fn(),
	nextId: 0
}));
vi.mock('$lib/foundation/file-transfer', () => ({
	createUploadId: () => `u${++transfer.nextId}`,
	storageKeys: { document: (id: string, name: string) => `documents/${id}-${name}` },
	uploadFile: transfer.uploadFile,
	deleteStoredFile: transfer.deleteStoredFile
}));

const toast = vi.hoisted(() => ({
	success: vi.fn(),
	error: vi.fn(),
	info: vi.fn(),
	warning: vi.fn(),
	loading: vi.fn(),
	dismiss: vi.fn()
}));
vi.mock('$lib/foundation/toast', () => ({ toast }));

const api = vi.hoisted(() => ({
	read: vi.fn(),
	create: vi.fn(),
	register: vi.fn(),
	registerGrid: vi.fn(),
	registerStatus: vi.fn(),
	tempStatus: vi.fn(),
	bulkUpdate: vi.fn(),
	updateFields: vi.fn(),
	process: vi.fn(),
	remove: vi.fn()
}));
vi.mock('../shared/documents-api', () => ({
	documentsApi: api,
	isTypedSuccess: (result: { ok: boolean; reply: { type?: string } }) => result.ok && result.reply.type === 'success',
	loadUploadOptions: vi.fn(async () => ({ documentTypes: [], documentStatuses: [], documentDisciplines: [] }))
}));

import { applyRevisionMetadata, gridSavableRow, previewReady, UploadSession, type UploadRow } from './upload-session.svelte';

const ok = <T>(reply: T, status = 200) => ({ ok: status < 300, status, reply });

function deferred<T>() {
	let resolve!: (value: T) => void;
	let reject!: (error: unknown) => void;
	const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
	return { promise, resolve, reject };
}

function file(name: string): File {
	return new File(['%PDF-1.4'], name, { type: name.endsWith('.pdf') ? 'application/pdf' : 'image/png' });
}

function formReply(documentId: string, fields: Record<string, unknown> = {}) {
	return ok({ success: true, data: { id: documentId, documentNumber: `DOC-${documentId}`, title: 'x', revision: '1', ...fields } });
}

/** An upload that stores at once and rejects like the real one when its signal is aborted. */
function storesAt(documentId: (name: string) => string) {
	transfer.uploadFile.mockImplementation(
		(source: File, _target: unknown, options: { signal: AbortSignal }) =>
			new Promise((resolve, reject) => {
				if (options.signal.aborted) return reject(new Error('Upload cancelled'));
				options.signal.addEventListener('abort', () => reject(new Error('Upload cancelled')));
				queueMicrotask(() => resolve({ documentId: documentId(source.name) }));
			})
	);
}

async function sessionWith(names: string[]): Promise<UploadSession> {
	const session = new UploadSession('o1', 'p1');
	await session.addFiles(names.map(file));
	await vi.waitFor(() => expect(Object.keys(session.forms)).toHaveLength(names.length));
	return session;
}

function ready(session: UploadSession): void {
	for (const row of session.rows) row.uploadStatus = 'success';
}

const byName = (session: UploadSession, name: string) => session.rows.find((row) => row.name === name) as UploadRow;

beforeEach(() => {
	vi.clearAllMocks();
	transfer.nextId = 0;
	storesAt((name) => `doc-${name}`);
	api.create.mockResolvedValue(ok({ success: true, data: { registerId: 'r', organisationUserId: 'ou' } }));
	api.read.mockImplementation(async (id: string) => formReply(id));
	api.remove.mockResolvedValue(ok({ success: true }));
	transfer.deleteStoredFile.mockResolvedValue(undefined);
});

afterEach(() => vi.useRealTimers());

describe('Remove', () => {
	it('deletes the stored object and the record of a file uploaded on this visit', async () => {
		const session = await sessionWith(['a.pdf', 'b.pdf']);
		session.selected.add(byName(session, 'a.pdf').id);
		const key = byName(session, 'a.pdf').storageKey;
		await session.removeSelected();
		expect(transfer.deleteStoredFile).toHaveBeenCalledWith(key);
		expect(api.remove).toHaveBeenCalledWith('doc-a.pdf');
		expect(session.rows.map((row) => row.name)).toEqual(['b.pdf']);
	});

	it('in bulk-edit mode takes handed-over documents off the list and deletes nothing', async () => {
		const session = new UploadSession('o1', 'p1');
		session.loadForEditing([
			{ id: 'reg-1', fileName: 'one.pdf', contentLength: 10 },
			{ documentId: 'reg-2', fileName: 'two.pdf' }
		]);
		expect(session.selected.size).toBe(2);
		expect(session.guarded).toBe(false);
		await session.removeSelected();
		expect(session.rows).toEqual([]);
		expect(api.remove).not.toHaveBeenCalled();
		expect(transfer.deleteStoredFile).not.toHaveBeenCalled();
	});

	it('stops a running upload and deletes what it stored once its entry comes back', async () => {
		const entry = deferred<ReturnType<typeof ok>>();
		api.create.mockReturnValueOnce(entry.promise);
		const session = new UploadSession('o1', 'p1');
		const done = session.addFiles([file('slow.pdf')]);
		await vi.waitFor(() => expect(api.create).toHaveBeenCalledOnce());
		session.selected.add(session.rows[0].id);
		await session.removeSelected();
		expect(session.rows).toEqual([]);
		entry.resolve(ok({ success: true, data: { registerId: 'r' } }));
		await done;
		expect(transfer.deleteStoredFile).toHaveBeenCalledWith('documents/u1-slow.pdf');
		expect(api.remove).toHaveBeenCalledWith('doc-slow.pdf');
		expect(toast.success).not.toHaveBeenCalledWith('Successfully uploaded slow.pdf');
	});
});

describe('leaving', () => {
	it('is guarded while a row uploads, and discarding stops the transfers and deletes what they made', async () => {
		const entry = deferred<ReturnType<typeof ok>>();
		api.create.mockReturnValueOnce(entry.promise);
		const stored = transfer.uploadFile.getMockImplementation()!;
		// bytes.pdf never finishes on its own; entry.pdf is stored and waits for its entry.
		transfer.uploadFile.mockImplementation((source: File, target: unknown, options: { signal: AbortSignal }) =>
			source.name === 'bytes.pdf'
				? new Promise((_resolve, reject) => options.signal.addEventListener('abort', () => reject(new Error('Upload cancelled'))))
				: stored(source, target, options)
		);
		const session = new UploadSession('o1', 'p1');
		const done = session.addFiles([file('entry.pdf'), file('bytes.pdf')]);
		expect(session.guarded).toBe(true);
		await vi.waitFor(() => expect(api.create).toHaveBeenCalledOnce());
		const signals = transfer.uploadFile.mock.calls.map(([, , options]) => (options as { signal: AbortSignal }).signal);
		await session.discard();
		expect(signals.every((signal) => signal.aborted)).toBe(true);
		expect(session.guarded).toBe(false);
		entry.resolve(ok({ success: true, data: {} }));
		await done;
		expect(transfer.deleteStoredFile.mock.calls).toEqual([['documents/u1-entry.pdf']]);
		expect(api.remove.mock.calls).toEqual([['doc-entry.pdf']]);
		expect(toast.error).not.toHaveBeenCalled();
	});

	it('deletes every stored upload of the visit, and none of the handed-over documents', async () => {
		const session = await sessionWith(['a.pdf']);
		session.loadForEditing([{ id: 'reg-1', fileName: 'kept.pdf' }]);
		await session.discard();
		expect(api.remove.mock.calls).toEqual([['doc-a.pdf']]);
	});
});

describe('Save in Temporary Files', () => {
	it('parks only the selected rows and keeps the others on the page, still guarded', async () => {
		api.tempStatus.mockResolvedValue(ok({ type: 'success' }));
		const session = await sessionWith(['a.pdf', 'b.pdf', 'c.pdf']);
		ready(session);
		session.selected.add(byName(session, 'b.pdf').id);
		expect(await session.saveInTemp()).toBe(true);
		expect(api.tempStatus).toHaveBeenCalledWith(['doc-b.pdf']);
		expect(session.rows.map((row) => row.name)).toEqual(['a.pdf', 'c.pdf']);
		expect(session.guarded).toBe(true);
		await session.discard();
		expect(api.remove.mock.calls.map(([id]) => id).sort()).toEqual(['doc-a.pdf', 'doc-c.pdf']);
	});

	it('keeps every row when the backend refuses', async () => {
		api.tempStatus.mockResolvedValue(ok({ type: 'error' }));
		const session = await sessionWith(['a.pdf', 'b.pdf']);
		ready(session);
		session.selected.add(session.rows[0].id);
		expect(await session.saveInTemp()).toBe(false);
		expect(session.rows).toHaveLength(2);
		expect(toast.error).toHaveBeenCalledWith('Failed to save in temporary files');
	});

	it('register settles its rows the same way', async () => {
		api.registerStatus.mockResolvedValue(ok({ type: 'success' }));
		const session = await sessionWith(['a.pdf', 'b.pdf']);
		ready(session);
		session.selected.add(byName(session, 'a.pdf').id);
		expect(await session.register()).toBe(true);
		expect(session.rows.map((row) => row.name)).toEqual(['b.pdf']);
		expect(session.guarded).toBe(true);
	});
});

describe('Cancel Uploads', () => {
	it('stops the running uploads, drops their rows and selection, and keeps finished rows', async () => {
		const session = await sessionWith(['done.pdf']);
		transfer.uploadFile.mockImplementation(
			(_file: File, _target: unknown, options: { signal: AbortSignal }) =>
				new Promise((_resolve, reject) => options.signal.addEventListener('abort', () => reject(new Error('Upload cancelled'))))
		);
		transfer.uploadFile.mockClear();
		const running = session.addFiles([file('x.pdf'), file('y.pdf')]);
		session.rows.forEach((row) => session.selected.add(row.id));
		const signals = transfer.uploadFile.mock.calls.map(([, , options]) => (options as { signal: AbortSignal }).signal);
		session.cancelUploads();
		await running;
		expect(signals.every((signal) => signal.aborted)).toBe(true);
		expect(session.rows.map((row) => row.name)).toEqual(['done.pdf']);
		expect([...session.selected]).toEqual([byName(session, 'done.pdf').id]);
		expect(toast.info).toHaveBeenCalledWith('Cancelled ongoing uploads');
		expect(toast.error).not.toHaveBeenCalled();
		expect(session.uploading).toBe(false);
	});
});

describe('form data', () => {
	it.each([
		{ replies: [404, 500, 200], calls: 3, loaded: true },
		{ replies: [404, 404, 404, 404], calls: 4, loaded: false },
		{ replies: [403], calls: 1, loaded: false }
	])('retries 404 and 500 a second apart, at most three times: $replies', async ({ replies, calls, loaded }) => {
		vi.useFakeTimers();
		const session = new UploadSession('o1', 'p1');
		session.loadForEditing([{ id: 'reg-1', fileName: 'one.pdf' }]);
		const rowId = session.rows[0].id;
		api.read.mockReset();
		for (const status of replies) api.read.mockResolvedValueOnce(status === 200 ? formReply('reg-1') : ok({ success: false }, status));
		const result = session.loadForm(rowId, true);
		await vi.advanceTimersByTimeAsync(999);
		expect(api.read).toHaveBeenCalledTimes(1);
		await vi.advanceTimersByTimeAsync(5000);
		expect(await result).toBe(loaded);
		expect(api.read).toHaveBeenCalledTimes(calls);
		expect(session.forms[rowId] !== undefined).toBe(loaded);
		if (!loaded) expect(toast.error).toHaveBeenCalledWith('Failed to reload document details for reg-1');
	});

	it('a first read that answers late does not overwrite the number and title handed over for a revision', async () => {
		const late = deferred<ReturnType<typeof formReply>>();
		api.read.mockReturnValueOnce(late.promise);
		const session = new UploadSession('o1', 'p1');
		await session.addFiles([file('rev.pdf')]);
		const rowId = session.rows[0].id;
		await applyRevisionMetadata(session, rowId, { documentNumber: 'A-101', title: 'Ground Floor', revision: 'B', typeId: null, statusId: null, disciplineId: null, authorOrganisationId: null, notes: '' });
		late.resolve(formReply('doc-rev.pdf'));
		await late.promise;
		await Promise.resolve();
		expect(session.forms[rowId]).toMatchObject({ documentNumber: 'A-101', title: 'Ground Floor', revision: 'B' });
		expect(session.saved[rowId]).toMatchObject({ documentNumber: 'A-101' });
	});
});

describe('grid Save Changes', () => {
	it('saves selected unsaved rows, reviewed ones included, and a partial reply keeps the failed rows unsaved', async () => {
		api.registerGrid.mockResolvedValue(ok({ type: 'partial', message: '2 of 3 saved', details: { failedIds: ['doc-b.pdf'], failed: 1 } }));
		const session = await sessionWith(['a.pdf', 'b.pdf', 'c.pdf', 'd.pdf']);
		const [a, b, c, d] = session.rows;
		c.uploadStatus = 'check';
		for (const row of [a, b, c, d]) {
			session.forms[row.id].title = `edited ${row.name}`;
			session.touch(row.id);
		}
		[a, b, c].forEach((row) => session.selected.add(row.id));
		expect(session.gridSavable().map((row) => row.name)).toEqual(['a.pdf', 'b.pdf', 'c.pdf']);
		await session.saveGrid();
		const sent = api.registerGrid.mock.calls[0][0] as { id: string; title: string }[];
		expect(sent.map((entry) => entry.id)).toEqual(['doc-a.pdf', 'doc-b.pdf', 'doc-c.pdf']);
		expect(toast.warning).toHaveBeenCalledWith('2 of 3 saved', expect.objectContaining({ description: 'Failed documents: doc-b.pdf' }));
		expect([a, b, c, d].map((row) => row.uploadStatus)).toEqual(['success', 'uploaded', 'success', 'uploaded']);
		expect([...session.unsaved].sort()).toEqual([b.id, d.id].sort());
	});

	it.each([
		['uploaded', true],
		['success', true],
		['check', true],
		['uploading', false],
		['processing', false],
		['error', false]
	] as const)('a %s row that is unsaved can be saved from the grid: %s', (status, savable) => {
		const row = { id: 'r', uploadStatus: status } as UploadRow;
		expect(gridSavableRow(row, new Set(['r']))).toBe(savable);
		expect(gridSavableRow(row, new Set())).toBe(false);
	});
});

describe('the details preview', () => {
	it.each([
		['uploading', 'doc-1', false],
		['uploaded', 'doc-1', true],
		['check', 'doc-1', true],
		['error', 'doc-1', false],
		['uploaded', '', false]
	] as const)('a %s row with document "%s" shows its preview: %s', (status, documentId, shown) => {
		expect(previewReady({ id: 'r', documentId, uploadStatus: status } as UploadRow)).toBe(shown);
	});

	it('waits for the provisional entry, not only for the stored bytes', async () => {
		const entry = deferred<ReturnType<typeof ok>>();
		api.create.mockReturnValueOnce(entry.promise);
		const session = new UploadSession('o1', 'p1');
		const done = session.addFiles([file('a.pdf')]);
		await vi.waitFor(() => expect(api.create).toHaveBeenCalledOnce());
		expect(session.rows[0].documentId).toBe('doc-a.pdf');
		expect(previewReady(session.rows[0])).toBe(false);
		entry.resolve(ok({ success: true, data: {} }));
		await done;
		expect(previewReady(session.rows[0])).toBe(true);
	});
});

describe('AI Complete', () => {
	function reading(number: string) {
		return ok({ success: true, data: { documentNumber: number, revision: 'B', discipline: 'Structural' } });
	}

	it('processes the first PDF alone, then the rest at most four at a time with what it learned', async () => {
		const session = await sessionWith(['1.pdf', '2.pdf', '3.pdf', '4.pdf', '5.pdf', '6.pdf', 'photo.png']);
		session.rows.forEach((row) => session.selected.add(row.id));
		let inFlight = 0;
		let most = 0;
		const seen: { id: string; inFlight: number; patterns: unknown }[] = [];
		api.process.mockImplementation(async (id: string, patterns: unknown) => {
			inFlight += 1;
			most = Math.max(most, inFlight);
			seen.push({ id, inFlight, patterns });
			await new Promise((resolve) => setTimeout(resolve, 5));
			inFlight -= 1;
			return reading('S-101');
		});
		await session.aiComplete();
		expect(seen.map((call) => call.id)).toEqual(['doc-1.pdf', 'doc-2.pdf', 'doc-3.pdf', 'doc-4.pdf', 'doc-5.pdf', 'doc-6.pdf']);
		expect(seen[0]).toMatchObject({ inFlight: 1, patterns: undefined });
		expect(most).toBe(4);
		expect(seen.slice(1).every((call) => (call.patterns as { documentNumberExample?: string }).documentNumberExample === 'S-101')).toBe(true);
		expect(toast.success).toHaveBeenCalledWith('All 6 documents processed successfully');
		expect(byName(session, 'photo.png').uploadStatus).toBe('uploaded');
		expect(session.rows.filter((row) => row.uploadStatus === 'check')).toHaveLength(6);
	});

	it('Cancel aborts the requests in flight and says so instead of a summary', async () => {
		const session = await sessionWith(['1.pdf', '2.pdf']);
		session.rows.forEach((row) => session.selected.add(row.id));
		const signals: AbortSignal[] = [];
		api.process.mockImplementation(
			(_id: string, _patterns: unknown, signal: AbortSignal) =>
				new Promise((_resolve, reject) => {
					signals.push(signal);
					signal.addEventListener('abort', () => reject(new Error('Request cancelled')));
				})
		);
		const run = session.aiComplete();
		await vi.waitFor(() => expect(signals).toHaveLength(1));
		session.cancelAi();
		await run;
		expect(signals[0].aborted).toBe(true);
		expect(api.process).toHaveBeenCalledOnce();
		expect(toast.info).toHaveBeenCalledWith('AI processing cancelled');
		expect(session.rows.map((row) => row.uploadStatus)).toEqual(['uploaded', 'uploaded']);
		expect(session.aiRunning).toBe(false);
		expect(toast.success).not.toHaveBeenCalledWith(expect.stringMatching(/processed successfully/));
	});

	it.each([
		{ replies: [{}, {}, {}], summary: ['warning', 'No document details found in 3 documents'] },
		{ replies: [{ revision: 'B' }, {}, { revision: 'C' }], summary: ['info', 'Processed 2 of 3 documents'] },
		{ replies: [{ revision: 'B' }, { revision: 'C' }, { revision: 'D' }], summary: ['success', 'All 3 documents processed successfully'] }
	])('reports what was found, not only that the calls succeeded: $summary', async ({ replies, summary }) => {
		const session = await sessionWith(['1.pdf', '2.pdf', '3.pdf']);
		session.rows.forEach((row) => session.selected.add(row.id));
		const answers = replies.map((data) => ok({ success: true, data }));
		api.process.mockImplementation(async (id: string) => answers[Number(id.slice(4, 5)) - 1]);
		await session.aiComplete();
		const [kind, text] = summary as ['warning' | 'info' | 'success', string];
		expect(toast[kind]).toHaveBeenCalledWith(text, ...(kind === 'success' || kind === 'warning' ? [] : [expect.anything()]));
		replies.forEach((data, index) => {
			const empty = Object.keys(data).length === 0;
			expect(session.rows[index].uploadStatus).toBe(empty ? 'uploaded' : 'check');
			if (empty) expect(toast.info).toHaveBeenCalledWith(`No document details found in ${index + 1}.pdf`, expect.anything());
		});
	});
});
