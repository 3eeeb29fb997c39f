// Runs inside the page under test: the UI's real file transfer module, driven by the tests
// through `window.transferHarness`. Bundled by harness.ts.
import * as transfer from '../../../ui/src/lib/foundation/file-transfer/index';
import { sendParts, type PresignedPart } from '../../../ui/src/lib/foundation/file-transfer/multipart';
import { defaultDeps } from '../../../ui/src/lib/foundation/file-transfer/deps';
import type { FileReference, TransferProgress, UploadTarget } from '../../../ui/src/lib/foundation/file-transfer/index';

interface Run {
	record: TransferProgress;
	controller: AbortController;
	done: boolean;
	reference?: FileReference;
	error?: string;
	/** Every progress value seen while running, sampled on animation frames. */
	progressSeen: number[];
	speedSeen: boolean;
	milliseconds?: number;
}

export interface RunSnapshot {
	progress: number;
	speed?: number;
	error?: string;
	done: boolean;
	reference?: FileReference;
	progressSeen: number[];
	speedSeen: boolean;
	milliseconds?: number;
}

const runs = new Map<string, Run>();

function chosenFile(inputId: string): File {
	const input = document.getElementById(inputId) as HTMLInputElement | null;
	const file = input?.files?.[0];
	if (!file) throw new Error(`no file chosen in #${inputId}`);
	return file;
}

function sample(run: Run): void {
	const last = run.progressSeen[run.progressSeen.length - 1];
	if (last !== run.record.progress) run.progressSeen.push(run.record.progress);
	if (run.record.speed !== undefined) run.speedSeen = true;
	if (!run.done) requestAnimationFrame(() => sample(run));
}

const harness = {
	transfer,
	upload(id: string, target: UploadTarget, inputId = 'file'): void {
		const run: Run = {
			record: transfer.createTransferProgress(),
			controller: new AbortController(),
			done: false,
			progressSeen: [],
			speedSeen: false
		};
		runs.set(id, run);
		sample(run);
		const started = performance.now();
		transfer
			.uploadFile(chosenFile(inputId), target, { signal: run.controller.signal, progress: run.record })
			.then(
				(reference) => (run.reference = reference),
				(error: Error) => (run.error = error.message)
			)
			.finally(() => {
				run.milliseconds = performance.now() - started;
				run.done = true;
				sample(run);
			});
	},
	state(id: string): RunSnapshot {
		const run = runs.get(id);
		if (!run) throw new Error(`no run ${id}`);
		const { record, done, reference, progressSeen, speedSeen, milliseconds } = run;
		return { progress: record.progress, speed: record.speed, error: record.error, done, reference, progressSeen, speedSeen, milliseconds };
	},
	cancel(id: string): void {
		runs.get(id)?.controller.abort();
	},
	/** PUTs the chosen file's parts to URLs handed out beforehand; resolves with the ETags and the time taken. */
	async sendParts(parts: PresignedPart[], inputId = 'file') {
		const started = performance.now();
		const uploaded = await sendParts(chosenFile(inputId), parts, undefined, transfer.createTransferProgress(), defaultDeps);
		return { parts: uploaded, milliseconds: performance.now() - started };
	}
};

export type TransferHarness = typeof harness;

(window as unknown as { transferHarness: TransferHarness }).transferHarness = harness;
