// The PDF viewer page and the markup drawn over it, against the real backend and real PDFs
// made in the test.
import type { Page } from '@playwright/test';
import { test, expect } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { documentSettings, registeredDocument } from './support/documents-api';
import { pdfWithLines } from './support/documents-files';
import { signInAt } from './support/session';

type Seen = { type: string; [field: string]: unknown };

/**
 * Opens the viewer page in a frame of an app page and records what the frame posts to it.
 * The PDF is handed over as an object URL, as the desktop shell does.
 */
async function hostViewer(page: Page, baseUrl: string, pdf: Buffer): Promise<void> {
	await page.goto(`${baseUrl}/auth`);
	await page.evaluate(async (bytes) => {
		const w = window as unknown as { seen: Seen[] };
		w.seen = [];
		const frame = document.createElement('iframe');
		frame.id = 'viewer';
		frame.style.cssText = 'position:fixed;inset:0;width:800px;height:600px;z-index:9999';
		window.addEventListener('message', (event) => {
			if (event.source === frame.contentWindow) w.seen.push(event.data as Seen);
		});
		const url = URL.createObjectURL(new Blob([new Uint8Array(bytes)], { type: 'application/pdf' }));
		const ready = new Promise<void>((resolve) =>
			window.addEventListener('message', (event) => {
				if (event.source === frame.contentWindow && (event.data as Seen).type === 'pdfjs:ready') resolve();
			})
		);
		frame.src = '/pdfjs/web/viewer.html';
		document.body.append(frame);
		await ready;
		frame.contentWindow!.postMessage({ type: 'load-document', url }, '/');
	}, [...pdf]);
	await expect.poll(() => seen(page, 'pdfjs:document-loaded')).toHaveLength(1);
}

function seen(page: Page, type: string): Promise<Seen[]> {
	return page.evaluate((t) => (window as unknown as { seen: Seen[] }).seen.filter((m) => m.type === t), type);
}

test.describe('the viewer page', () => {
	test('loads a PDF from its own files and obeys only its parent on the same origin', async ({ page, baseUrl }) => {
		const assets: string[] = [];
		page.on('request', (request) => assets.push(request.url()));
		await hostViewer(page, baseUrl, pdfWithLines([['A-101 first sheet'], ['second sheet']]));
		expect((await seen(page, 'pdfjs:document-loaded'))[0].numPages).toBe(2);
		await expect.poll(() => seen(page, 'pdfjs:page-rendered')).not.toHaveLength(0);
		// Renderer, worker and fonts come from the app's own origin.
		expect(assets.filter((url) => !url.startsWith(baseUrl) && !url.startsWith('blob:') && !url.startsWith('data:'))).toEqual([]);
		expect(assets.some((url) => url.endsWith('/pdfjs/build/pdf.worker.min.mjs'))).toBe(true);

		// A frame of another origin (a data: page is opaque) tells the viewer to change page.
		await page.evaluate(() => {
			const foreign = document.createElement('iframe');
			foreign.src = `data:text/html,<script>parent.frames[0].postMessage({type:'set-page',page:2},'*');parent.frames[0].postMessage({type:'get-text-content',pageNumber:1},'*')</script>`;
			document.body.append(foreign);
		});
		await page.waitForTimeout(1000);
		expect(await seen(page, 'pdfjs:page-change')).toEqual([]);
		expect(await seen(page, 'pdfjs:text-content')).toEqual([]);

		// The same commands from the parent are obeyed.
		await page.evaluate(() => {
			const frame = document.getElementById('viewer') as HTMLIFrameElement;
			frame.contentWindow!.postMessage({ type: 'get-text-content', pageNumber: 1 }, '/');
			frame.contentWindow!.postMessage({ type: 'set-page', page: 2 }, '/');
		});
		await expect.poll(async () => (await seen(page, 'pdfjs:page-change')).map((m) => m.page)).toContain(2);
		const [text] = await seen(page, 'pdfjs:text-content');
		const items = text.textItems as { text: string; x: number; y: number; width: number; height: number }[];
		expect(items.map((i) => i.text.trim())).toContain('A-101 first sheet');
		const item = items.find((i) => i.text.includes('A-101'))!;
		// 72 pt from the left of a 612 pt page shown in a frame about 800 px wide.
		expect(item.x).toBeGreaterThan(40);
		expect(item.x).toBeLessThan(150);
		expect(item.width).toBeGreaterThan(50);
	});
});
