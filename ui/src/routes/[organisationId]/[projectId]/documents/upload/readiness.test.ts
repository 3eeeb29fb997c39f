import { describe, expect, it } from 'vitest';
import { canFinish, notReadyReasons, registerTooltip, saveTooltip, type ReadinessRow, type UploadStatus } from './readiness';

function rows(...statuses: UploadStatus[]): ReadinessRow[] {
	return statuses.map((uploadStatus, index) => ({ id: `r${index}`, uploadStatus }));
}

const none = new Set<string>();

describe('notReadyReasons', () => {
	it.each([
		[['uploading'], [], '1 is uploading'],
		[['uploading', 'uploading'], [], '2 are uploading'],
		[['check'], ['r0'], '1 is unsaved, 1 needs review'],
		[['check', 'check', 'success'], [], '2 need review'],
		[['uploaded', 'uploaded', 'uploaded'], [], '3 need completion'],
		[['processing', 'error', 'error'], [], '1 is processing, 2 have errors'],
		[['success', 'success'], ['r1'], '1 is unsaved'],
		[['error', 'uploaded', 'success'], [], '1 needs completion, 1 has errors']
	] as [UploadStatus[], string[], string][])('%j with unsaved %j → %s', (statuses, unsaved, text) => {
		expect(notReadyReasons(rows(...statuses), new Set(unsaved))).toBe(text);
	});
});

describe('registerTooltip and canFinish', () => {
	it('says there is nothing to register without rows', () => {
		expect(registerTooltip({ rows: [], selected: none, unsaved: none })).toBe('No documents to register');
		expect(canFinish({ rows: [], selected: none, unsaved: none })).toBe(false);
	});

	it('counts the selection when everything is ready', () => {
		const list = rows('success', 'success');
		expect(registerTooltip({ rows: list, selected: new Set(['r0']), unsaved: none })).toBe(
			'All 1 document is ready for registration'
		);
		expect(registerTooltip({ rows: list, selected: new Set(['r0', 'r1']), unsaved: none })).toBe(
			'All 2 documents are ready for registration'
		);
	});

	it('stays disabled while any row needs review, even when only Ready rows are selected', () => {
		const input = { rows: rows('success', 'check'), selected: new Set(['r0']), unsaved: new Set(['r1']) };
		expect(canFinish(input)).toBe(false);
		expect(registerTooltip(input)).toBe(
			'Cannot register: 1 is unsaved, 1 needs review. Click "Save Changes" to make the document ready.'
		);
	});

	it('asks for Ready status when nothing needs saving', () => {
		const input = { rows: rows('uploading', 'error'), selected: new Set(['r0']), unsaved: none };
		expect(registerTooltip(input)).toBe(
			'Cannot register: 1 is uploading, 1 has errors. All documents must have "Ready" status and Selected.'
		);
	});

	it('is not ready without a selection', () => {
		expect(canFinish({ rows: rows('success'), selected: none, unsaved: none })).toBe(false);
	});
});

describe('saveTooltip', () => {
	it.each([
		[[], [], 'No documents to save'],
		[['success'], [], 'Select documents to save in temporary files'],
		[['success'], ['r0'], 'Save 1 document in temporary files'],
		[['success', 'success'], ['r0', 'r1'], 'Save 2 documents in temporary files']
	] as [UploadStatus[], string[], string][])('%j selected %j → %s', (statuses, selected, text) => {
		expect(saveTooltip({ rows: rows(...statuses), selected: new Set(selected), unsaved: none })).toBe(text);
	});

	it('names only the reasons of selected rows', () => {
		const input = { rows: rows('uploaded', 'error', 'uploaded'), selected: new Set(['r0', 'r2']), unsaved: none };
		expect(saveTooltip(input)).toBe('Cannot save: 2 need completion. All selected documents must have "Ready" status.');
	});
});
