import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { startBackend } from '../lib/backend';
import { finished, generateFile, openHarness, sha256, type GeneratedFile } from '../lib/file-transfer/harness';

// One worker runs these in order: they share the generated files, never a backend.
test.describe.configure({ mode: 'default', timeout: 300_000 });

let dir: string;
let small: GeneratedFile;
let large: GeneratedFile;

test.beforeAll(async () => {
	test.setTimeout(120_000);
	dir = mkdtempSync(join(tmpdir(), 'ostrel-transfer-'));
	small = await generateFile(dir, 'site photo 5MB.bin', 5_000_000);
	large = await generateFile(dir, 'model #2 (600MB).ifc', 600 * 1024 * 1024);
});

test.afterAll(() => rmSync(dir, { recursive: true, force: true }));

type Backend = Awaited<ReturnType<typeof startBackend>>;

/** Signs in as the demo admin and opens the transfer page; returns the Riverside Tower target. */
async function signedIn(page: Page, backend: Backend) {
	const login = await page.request.post(`${backend.url}/api/auth/login`, {
		data: { email: 'admin@ostrel.test', password: 'Ostrel-demo-1' }
	});
	expect(login.ok()).toBe(true);
	const layout = await (await page.request.get(`${backend.url}/api/layout`)).json();
	const project = layout.header.projects.find((p: { name: string }) => p.name === 'Riverside Tower');
	await openHarness(page, backend.url);
	return { projectId: String(project.projectId), organisationId: String(project.organisationId) };
}

async function choose(page: Page, file: GeneratedFile): Promise<string> {
	await page.setInputFiles('#file', file.path);
	const name = await page.evaluate(() => (document.getElementById('file') as HTMLInputElement).files![0].name);
	return page.evaluate(
		(fileName) => window.transferHarness.transfer.storageKeys.document(window.transferHarness.transfer.createUploadId(), fileName),
		name
	);
}

test('a 5 MB file goes in one request and a 600 MB file in parts, and both come back byte for byte', async ({ page }) => {
	const backend = await startBackend({ seed: 'demo' });
	try {
		const ids = await signedIn(page, backend);

		const smallKey = await choose(page, small);
		expect(smallKey).toMatch(/^documents\/[A-Za-z0-9_-]{21}-site-photo-5MB\.bin$/);
		const single = page.waitForRequest((r) => r.url().includes('/api/files/storage?key='));
		await page.evaluate(({ key, t }) => window.transferHarness.upload('small', { key, ...t }), { key: smallKey, t: ids });
		const smallRun = await finished(page, 'small');
		expect(smallRun.error).toBeUndefined();
		expect(typeof smallRun.reference?.documentId).toBe('string');
		// The web path measures: the bar advances (never the desktop's pulsing −1) and a speed shows.
		expect(smallRun.progress).toBe(100);
		expect(smallRun.progressSeen).not.toContain(-1);
		expect(smallRun.speed).toBeGreaterThan(0);
		expect((await single).method()).toBe('POST');

		const largeKey = await choose(page, large);
		const partPuts: string[] = [];
		page.on('request', (r) => {
			if (r.method() === 'PUT') partPuts.push(r.url());
		});
		await page.evaluate(({ key, t }) => window.transferHarness.upload('large', { key, ...t }), { key: largeKey, t: ids });
		const largeRun = await finished(page, 'large');
		expect(largeRun.error).toBeUndefined();
		expect(typeof largeRun.reference?.documentId).toBe('string');
		expect(partPuts).toHaveLength(6);
		// The bar followed the bytes: it moved through intermediate values and never went back.
		const between = largeRun.progressSeen.filter((p) => p > 0 && p < 100);
		expect(between.length).toBeGreaterThan(3);
		expect([...largeRun.progressSeen].sort((a, b) => a - b)).toEqual(largeRun.progressSeen);
		expect(largeRun.speedSeen).toBe(false);

		// The small one is saved through the client's own download helper, as a screen would.
		const download = page.waitForEvent('download');
		await page.evaluate(
			({ key }) => {
				const { transfer } = window.transferHarness;
				return transfer.downloadFile(transfer.storedFilePath(key, 'download'), 'copy.bin');
			},
			{ key: smallKey }
		);
		const saved = await download;
		expect(sha256(readFileSync((await saved.path())!))).toBe(small.sha256);

		const largePath = await page.evaluate((key) => window.transferHarness.transfer.storedFilePath(key, 'download'), largeKey);
		const largeBack = await page.request.get(`${backend.url}${largePath}`, { timeout: 120_000 });
		expect(largeBack.status()).toBe(200);
		expect(sha256(await largeBack.body())).toBe(large.sha256);
	} finally {
		await backend.stop();
	}
});

test('cancelling a multipart upload midway leaves no file behind', async ({ page }) => {
	const backend = await startBackend({ seed: 'demo' });
	try {
		const ids = await signedIn(page, backend);
		const key = await choose(page, large);
		let completions = 0;
		page.on('request', (r) => {
			if (r.url().includes('/api/files/complete-multipart-upload')) completions += 1;
		});
		await page.evaluate(({ key, t }) => window.transferHarness.upload('c', { key, ...t }), { key, t: ids });
		await page.waitForFunction(() => window.transferHarness.state('c').progress > 20, undefined, { polling: 50, timeout: 120_000 });
		await page.evaluate(() => window.transferHarness.cancel('c'));
		const run = await finished(page, 'c');
		expect(run.error).toBe('Upload cancelled');
		expect(run.reference).toBeUndefined();
		expect(completions).toBe(0);

		const path = await page.evaluate((k) => window.transferHarness.transfer.storedFilePath(k, 'download'), key);
		expect((await page.request.get(`${backend.url}${path}`)).status()).toBe(404);
	} finally {
		await backend.stop();
	}
});

test('an upload over the storage allowance shows the backend\'s 403 text', async ({ page }) => {
	const backend = await startBackend({ seed: 'demo', env: { OSTREL_STORAGE_ALLOWANCE: '1000000' } });
	try {
		const ids = await signedIn(page, backend);
		const key = await choose(page, small);
		const reply = page.waitForResponse((r) => r.url().includes('/api/files/storage?key='));
		await page.evaluate(({ key, t }) => window.transferHarness.upload('q', { key, ...t }), { key, t: ids });
		const response = await reply;
		expect(response.status()).toBe(403);
		const body = await response.json();
		const run = await finished(page, 'q');
		expect(run.error).toBe(body.error ?? 'Storage limit exceeded');
		expect(run.error).not.toMatch(/^Upload failed/);
	} finally {
		await backend.stop();
	}
});
