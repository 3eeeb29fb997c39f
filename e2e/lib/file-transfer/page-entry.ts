// Runs inside the page under test: the UI's real file transfer module, driven by the tests
// through `window.transferHarness`. Bundled by harness.ts.
import * as transfer from '../../../ui/src/lib/foundation/file-transfer/index';
import { sendParts, type PresignedPart } from '../../../ui/src/lib/foundation/file-transfer/multipart';
import { defaultDeps } from '../../../ui/src/lib/foundation/file-transfer/deps';
import { apiFetch, detectPlatform } from '../../../ui/src/lib/foundation/api/index';
import type { FileReference, TransferProgress, UploadTarget } from '../../../ui/src/lib/foundation/file-transfer/index';

interface Run {
	record: TransferProgress;
	controller: AbortController;
	done: boolean;
	reference?: FileReference;
	error?: string;
	/** Every progress value seen while running, sampled about once a frame. */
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
/** Files made in the page by `generate`, by the input id they stand in for. */
const generated = new Map<string, File>();

function chosenFile(inputId: string): File {
	const made = generated.get(inputId);
	if (made) return made;
	const input = document.getElementById(inputId) as HTMLInputElement | null;
	const file = input?.files?.[0];
	if (!file) throw new Error(`no file chosen in #${inputId}`);
	return file;
}

function sample(run: Run): void {
	const last = run.progressSeen[run.progressSeen.length - 1];
	if (last !== run.record.progress) run.progressSeen.push(run.record.progress);
	if (run.record.speed !== undefined) run.speedSeen = true;
	if (!run.done) setTimeout(() => sample(run), 16);
}

async function sha256Hex(bytes: ArrayBuffer): Promise<string> {
	const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
	return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** A file of random bytes made in the page, for hosts where no file can be chosen by a test. */
function randomFile(name: string, size: number): File {
	const bytes = new Uint8Array(size);
	for (let offset = 0; offset < size; offset += 65_536) {
		crypto.getRandomValues(bytes.subarray(offset, Math.min(offset + 65_536, size)));
	}
	return new File([bytes], name);
}


const harness = {
	transfer,
	/** Makes a file in the page under `inputId`, usable like a chosen one; returns its SHA-256. */
	async generate(inputId: string, name: string, size: number): Promise<string> {
		const file = randomFile(name, size);
		generated.set(inputId, file);
		return sha256Hex(await file.arrayBuffer());
	},
	platform: detectPlatform,
	/** Signs in through the API client (on the desktop the session then lives in the shell). */
	async signIn(email: string, password: string): Promise<number> {
		const response = await apiFetch('/api/auth/login', { method: 'POST', body: JSON.stringify({ email, password }) });
		return response.status;
	},
	/** The upload target of a project the signed-in user can see, by the project's name. */
	async projectTarget(name: string): Promise<{ projectId: string; organisationId: string }> {
		const layout = await (await apiFetch('/api/layout')).json();
		const project = layout.header.projects.find((p: { name: string }) => p.name === name);
		return { projectId: String(project.projectId), organisationId: String(project.organisationId) };
	},
	/** Reads a backend path through the API client and returns the SHA-256 of its bytes. */
	async fetchDigest(path: string): Promise<{ status: number; sha256: string }> {
		const response = await apiFetch(path);
		return { status: response.status, sha256: await sha256Hex(await response.arrayBuffer()) };
	},
	upload(id: string, target: UploadTarget, inputId = 'file'): void {
		const run: Run = {
			record: transfer.createTransferProgress(),
			controller: new AbortController(),
			done: false,
			progressSeen: [],
			speedSeen: false
		};
		runs.set(id, run);
		const started = performance.now();
		const upload = transfer.uploadFile(chosenFile(inputId), target, {
			signal: run.controller.signal,
			progress: run.record
		});
		// Sampling starts after the upload has set its first value.
		sample(run);
		upload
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
