// Multipart upload of 1 GB from the browser against curl -T of the same part bytes to the
// same presigned URLs. Both send the parts one after another; the ratio is curl's time over
// the browser's (1.0× = as fast as curl).
import { execFileSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from '@playwright/test';
import { startBackend } from '../../e2e/lib/backend';
import { generateFile, openHarness } from '../../e2e/lib/file-transfer/harness';

const SIZE = 1_000_000_000;
const PART_SIZE = 104_857_600;
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 1);

interface PresignedPart {
	partNumber: number;
	presignedUrl: string;
}

/** Splits the file into one file per part, so that curl -T can send each as it is. */
function splitParts(path: string, dir: string): string[] {
	const parts: string[] = [];
	const input = openSync(path, 'r');
	const buffer = Buffer.alloc(PART_SIZE);
	for (let offset = 0, n = 1; offset < SIZE; offset += PART_SIZE, n++) {
		const read = readSync(input, buffer, 0, Math.min(PART_SIZE, SIZE - offset), offset);
		const partPath = join(dir, `part-${n}`);
		const out = openSync(partPath, 'w');
		writeSync(out, buffer, 0, read);
		closeSync(out);
		parts.push(partPath);
	}
	closeSync(input);
	return parts;
}

function curlParts(partFiles: string[], parts: PresignedPart[]): number {
	const started = performance.now();
	parts.forEach((part, i) => {
		const status = execFileSync('curl', ['-sS', '-o', '/dev/null', '-w', '%{http_code}', '-H', 'Expect:', '-T', partFiles[i], part.presignedUrl], {
			encoding: 'utf8'
		});
		if (status !== '200' && status !== '204') throw new Error(`curl part ${part.partNumber}: ${status}`);
	});
	return performance.now() - started;
}

test('multipart upload of 1 GB: browser against curl -T', async ({ page }) => {
	const dir = mkdtempSync(join(tmpdir(), 'ostrel-bench-transfer-'));
	const backend = await startBackend({ seed: 'demo' });
	try {
		const file = await generateFile(dir, 'bench-1GB.bin', SIZE);
		const partFiles = splitParts(file.path, dir);
		expect((await page.request.post(`${backend.url}/api/auth/login`, { data: { email: 'admin@ostrel.test', password: 'Ostrel-demo-1' } })).ok()).toBe(true);
		const layout = await (await page.request.get(`${backend.url}/api/layout`)).json();
		const project = layout.header.projects[0];
		await openHarness(page, backend.url);
		await page.setInputFiles('#file', file.path);

		const key = `documents/bench-${Date.now()}-1GB.bin`;
		const start = await page.request.post(`${backend.url}/api/files/presigned-multipart-url`, {
			data: { key, contentType: 'application/octet-stream', fileSize: SIZE, partCount: 10, projectId: project.projectId, organisationId: project.organisationId }
		});
		expect(start.ok()).toBe(true);
		const { uploadId, parts } = (await start.json()) as { uploadId: string; parts: PresignedPart[] };

		const curlTimes: number[] = [];
		const browserTimes: number[] = [];
		let etags: unknown[] = [];
		for (let round = 0; round < ROUNDS; round++) {
			curlTimes.push(curlParts(partFiles, parts));
			const sent = await page.evaluate((p) => window.transferHarness.sendParts(p), parts);
			browserTimes.push(sent.milliseconds);
			etags = sent.parts;
		}
		const done = await page.request.post(`${backend.url}/api/files/complete-multipart-upload`, {
			data: { uploadId, key, parts: etags, projectId: project.projectId, organisationId: project.organisationId, fileName: 'bench-1GB.bin', contentType: 'application/octet-stream', contentLength: SIZE }
		});
		expect(done.ok()).toBe(true);

		const curl = Math.min(...curlTimes);
		const browser = Math.min(...browserTimes);
		const mbps = (ms: number) => ((SIZE / 1_048_576) / (ms / 1000)).toFixed(0);
		console.log(
			`file-transfer multipart 1 GB: browser ${(browser / 1000).toFixed(2)} s (${mbps(browser)} MiB/s), ` +
				`curl -T ${(curl / 1000).toFixed(2)} s (${mbps(curl)} MiB/s), ratio ${(curl / browser).toFixed(2)}× (target ≥ 0.70×)`
		);
	} finally {
		await backend.stop();
		rmSync(dir, { recursive: true, force: true });
	}
});
