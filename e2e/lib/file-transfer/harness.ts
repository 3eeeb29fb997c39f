// Puts the UI's file transfer module into a real page and gives tests a handle on it, so the
// module's own code moves the bytes against the real backend. The page is served on the
// backend's origin (the browser form of the client) by intercepting one path.
import { execFileSync } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { createWriteStream, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from '@playwright/test';
import type { RunSnapshot, TransferHarness } from './page-entry';

export type { RunSnapshot, TransferHarness };

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '../../..');
export const HARNESS_PATH = '/__file-transfer-harness';

let bundle: string | undefined;

/** The page entry and the UI module it imports, as one classic script. */
export function harnessBundle(): string {
	if (bundle !== undefined) return bundle;
	const out = mkdtempSync(join(tmpdir(), 'ft-bundle-'));
	try {
		execFileSync(
			join(repo, 'ui/node_modules/.bin/rolldown'),
			[join(here, 'page-entry.ts'), '--format', 'iife', '--file', join(out, 'harness.js'), '--log-level', 'silent'],
			{ stdio: 'pipe' }
		);
		bundle = readFileSync(join(out, 'harness.js'), 'utf8');
	} finally {
		rmSync(out, { recursive: true, force: true });
	}
	return bundle;
}

export function harnessHtml(): string {
	return `<!doctype html><html><head><meta charset="utf-8"><title>transfer</title></head>
<body><input type="file" id="file"><script>${harnessBundle().replaceAll('</script', '<\\/script')}</script></body></html>`;
}

/** Opens the harness on the backend's origin; requests under /api go to the real backend. */
export async function openHarness(page: Page, backendUrl: string): Promise<void> {
	const address = `${backendUrl}${HARNESS_PATH}`;
	await page.route(address, (route) => route.fulfill({ status: 200, contentType: 'text/html', body: harnessHtml() }));
	await page.goto(address);
	// While any route is set, every request body (100 MiB parts too) is copied to the test
	// process, which slows transfers to a crawl and fails for large parts.
	await page.unroute(address);
	await page.waitForFunction(() => 'transferHarness' in window);
}

export interface GeneratedFile {
	path: string;
	size: number;
	sha256: string;
}

/** Writes `size` random bytes to a new file and returns its SHA-256. */
export async function generateFile(dir: string, name: string, size: number): Promise<GeneratedFile> {
	const path = join(dir, name);
	const hash = createHash('sha256');
	const out = createWriteStream(path);
	const chunk = 8 * 1024 * 1024;
	for (let written = 0; written < size; written += chunk) {
		const bytes = randomBytes(Math.min(chunk, size - written));
		hash.update(bytes);
		if (!out.write(bytes)) await new Promise<void>((done) => out.once('drain', () => done()));
	}
	await new Promise<void>((done, fail) => out.end((error?: Error | null) => (error ? fail(error) : done())));
	return { path, size, sha256: hash.digest('hex') };
}

export function sha256(bytes: Buffer): string {
	return createHash('sha256').update(bytes).digest('hex');
}

/** Waits for an upload started in the page to end, and returns its last state. */
export async function finished(page: Page, id: string, timeout = 240_000): Promise<RunSnapshot> {
	await page.waitForFunction((runId) => window.transferHarness.state(runId).done, id, { timeout, polling: 100 });
	return page.evaluate((runId) => window.transferHarness.state(runId), id);
}

declare global {
	interface Window {
		transferHarness: TransferHarness;
	}
}
