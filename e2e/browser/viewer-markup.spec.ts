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

		// A frame of another origin cannot even load here (the page's policy allows frames of its
		// own origin only), so a sibling frame of the same origin that is not the viewer's parent
		// tells the viewer to change page.
		await page.evaluate(() => {
			const sibling = document.createElement('iframe');
			sibling.name = 'sibling';
			document.body.append(sibling);
		});
		await page.frame('sibling')!.evaluate(() => {
			const viewer = parent.document.getElementById('viewer') as HTMLIFrameElement;
			viewer.contentWindow!.postMessage({ type: 'set-page', page: 2 }, '*');
			viewer.contentWindow!.postMessage({ type: 'get-text-content', pageNumber: 1 }, '*');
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
		// Text extraction runs on the worker, so its answer may come after the page change.
		await expect.poll(() => seen(page, 'pdfjs:text-content')).toHaveLength(1);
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

type Project = Awaited<ReturnType<typeof projectByName>>;

/** A registered drawing whose pages show the given lines. */
async function drawing(page: Page, baseUrl: string, project: Project, number: string, pages: string[][]): Promise<string> {
	const key = `documents/m${Date.now()}${Math.random().toString(36).slice(2, 8)}-${number}.pdf`;
	const stored = await page.request.post(`${baseUrl}/api/files/storage?key=${encodeURIComponent(key)}&projectId=${project.projectId}&organisationId=${project.organisationId}`, {
		multipart: { file: { name: `${number}.pdf`, mimeType: 'application/pdf', buffer: pdfWithLines(pages) } }
	});
	expect(stored.status()).toBe(200);
	const { documentId } = (await stored.json()) as { documentId: string };
	const created = await page.request.post(`${baseUrl}/api/documents/register/create`, {
		data: { documentId, documentNumber: number, title: `Sheet ${number}`, revision: '1', organisationId: project.organisationId, registered: 1 }
	});
	expect(created.ok()).toBe(true);
	return documentId;
}

interface StoredAnnotation {
	id: string;
	annotationType: string;
	content: string;
	annotationData: { x: number; y: number; width: number; height: number };
}

async function stored(page: Page, baseUrl: string, documentId: string): Promise<StoredAnnotation[]> {
	const reply = await page.request.get(`${baseUrl}/api/documents/${documentId}/annotations`);
	return ((await reply.json()) as { data: StoredAnnotation[] }).data;
}

/** Drags on the markup layer of a page from one point to another, in fractions of the page. */
async function dragOnPage(page: Page, from: [number, number], to: [number, number], pageNumber = 1): Promise<void> {
	const layer = page.frameLocator('iframe[title="PDF document"]').locator(`.page[data-page-number="${pageNumber}"] svg.markup-layer`);
	const box = (await layer.boundingBox())!;
	await page.mouse.move(box.x + box.width * from[0], box.y + box.height * from[1]);
	await page.mouse.down();
	await page.mouse.move(box.x + box.width * ((from[0] + to[0]) / 2), box.y + box.height * ((from[1] + to[1]) / 2), { steps: 3 });
	await page.mouse.move(box.x + box.width * to[0], box.y + box.height * to[1], { steps: 3 });
	await page.mouse.up();
}

test.describe('markup in the viewer screen', () => {
	// Drags are given in fractions of the page: the whole first page must be on screen.
	test.use({ viewport: { width: 1280, height: 1600 } });

	test('draws, keeps, resizes and deletes shapes, and follows a cross-reference', async ({ page, baseUrl }) => {
		await signInAt(page, baseUrl, 'admin@ostrel.test');
		const project = await projectByName(page, baseUrl, 'Riverside Tower');
		await documentSettings(page, baseUrl, project);
		const target = await registeredDocument(page, baseUrl, project, 'S-200');
		const source = await drawing(page, baseUrl, project, 'A-101', [['See S-200 for the stair detail'], ['Second sheet']]);

		await page.goto(`${baseUrl}/${project.organisationId}/${project.projectId}/documents/view?ids=${source}`);
		const frame = page.frameLocator('iframe[title="PDF document"]');
		const layer = frame.locator('.page[data-page-number="1"] svg.markup-layer');
		await expect(layer).toBeAttached();
		await expect(page.getByRole('button', { name: 'Cloud' })).toBeDisabled();
		await expect(page.getByRole('button', { name: 'Comment' })).toBeDisabled();

		// A drag too small to be a shape draws nothing; a real one draws a rectangle.
		await page.getByRole('button', { name: 'Rectangle (R)' }).click();
		await dragOnPage(page, [0.5, 0.5], [0.502, 0.501]);
		await dragOnPage(page, [0.2, 0.3], [0.4, 0.45]);
		await expect(layer.locator('g[data-type="rectangle"]')).toHaveCount(1);

		await page.getByRole('button', { name: 'Text', exact: true }).click();
		await dragOnPage(page, [0.5, 0.6], [0.8, 0.7]);
		await page.getByRole('dialog', { name: 'Text annotation' }).getByLabel('Text').fill('Check against S-200');
		await page.getByRole('button', { name: 'Save', exact: true }).click();
		await expect(layer.locator('g[data-type="text"]')).toContainText('Check against S-200');

		await page.reload();
		await expect(layer.locator('g[data-type="rectangle"]')).toHaveCount(1);
		await expect(layer.locator('g[data-type="text"]')).toHaveCount(1);
		let saved = await stored(page, baseUrl, source);
		expect(saved.map((a) => a.annotationType).sort()).toEqual(['rectangle', 'text']);
		const rectangle = saved.find((a) => a.annotationType === 'rectangle')!;
		expect(rectangle.annotationData.width).toBeCloseTo(0.2, 1);

		// Select it, then pull its lower right handle further out.
		await page.getByRole('button', { name: 'Select tool (V)' }).click();
		await dragOnPage(page, [0.3, 0.4], [0.3, 0.4]);
		await expect(page.getByTestId('selection-count')).toHaveText('1 selected');
		const handle = layer.locator('.resize-handle[data-handle="se"]');
		const handleBox = (await handle.boundingBox())!;
		const layerBox = (await layer.boundingBox())!;
		const at: [number, number] = [(handleBox.x + handleBox.width / 2 - layerBox.x) / layerBox.width, (handleBox.y + handleBox.height / 2 - layerBox.y) / layerBox.height];
		const resized = page.waitForResponse((r) => r.request().method() === 'PUT' && r.url().includes(rectangle.id));
		await dragOnPage(page, at, [at[0] + 0.1, at[1] + 0.05]);
		expect((await resized).ok()).toBe(true);
		await page.reload();
		await expect(layer.locator('g[data-type="rectangle"]')).toHaveCount(1);
		saved = await stored(page, baseUrl, source);
		const grown = saved.find((a) => a.id === rectangle.id)!;
		expect(grown.annotationData.width).toBeCloseTo(rectangle.annotationData.width + 0.1, 1);
		expect(grown.annotationData.height).toBeCloseTo(rectangle.annotationData.height + 0.05, 1);

		// A move the server refuses is reported and the shape goes back where the server has it.
		await page.route(`**/annotations/${rectangle.id}`, (route) => (route.request().method() === 'PUT' ? route.fulfill({ status: 500, body: '{}' }) : route.continue()));
		await dragOnPage(page, [0.3, 0.4], [0.3, 0.4]);
		await dragOnPage(page, [0.3, 0.4], [0.6, 0.2]);
		await expect(page.getByText('Failed to save drag position')).toBeVisible();
		await page.unroute(`**/annotations/${rectangle.id}`);
		// The toast comes before the list is read again: wait for the redraw.
		const shownX = async () => Number(await layer.locator(`g[data-annotation-id="${rectangle.id}"] rect`).first().getAttribute('x')) / layerBox.width;
		await expect.poll(shownX).toBeCloseTo(grown.annotationData.x, 1);

		// A refused delete is reported too and the shape stays.
		await page.route(`**/annotations/${rectangle.id}`, (route) => (route.request().method() === 'DELETE' ? route.fulfill({ status: 500, body: '{}' }) : route.continue()));
		await dragOnPage(page, [0.3, 0.4], [0.3, 0.4]);
		await page.getByRole('button', { name: 'Delete selected' }).click();
		await expect(page.getByText('Failed to delete annotation')).toBeVisible();
		await expect(layer.locator('g[data-type="rectangle"]')).toHaveCount(1);
		await page.unroute(`**/annotations/${rectangle.id}`);

		// A refused text edit keeps the server's text.
		const text = saved.find((a) => a.annotationType === 'text')!;
		await page.route(`**/annotations/${text.id}`, (route) => (route.request().method() === 'PUT' ? route.fulfill({ status: 500, body: '{}' }) : route.continue()));
		await layer.locator(`g[data-annotation-id="${text.id}"]`).dblclick();
		await page.getByRole('dialog', { name: 'Text annotation' }).getByLabel('Text').fill('Changed text');
		await page.getByRole('button', { name: 'Save', exact: true }).click();
		await expect(page.getByText('Failed to update text annotation')).toBeVisible();
		await expect(layer.locator('g[data-type="text"]')).toContainText('Check against S-200');
		await page.unroute(`**/annotations/${text.id}`);

		await dragOnPage(page, [0.3, 0.4], [0.3, 0.4]);
		await page.getByRole('button', { name: 'Delete selected' }).click();
		await expect(layer.locator('g[data-type="rectangle"]')).toHaveCount(0);
		expect((await stored(page, baseUrl, source)).map((a) => a.annotationType)).toEqual(['text']);

		// "S-200" on the sheet is a link to that drawing.
		const link = frame.locator('.page[data-page-number="1"] .xref-link').first();
		await expect(link).toBeAttached();
		await link.click();
		await expect(page).toHaveURL(new RegExp(`ids=[^&]*${target}`));
	});

	/** A fresh one-page drawing opened in the viewer screen; its markup layer and a way to refuse new shapes. */
	async function openDrawing(page: Page, baseUrl: string, number: string) {
		await signInAt(page, baseUrl, 'admin@ostrel.test');
		const project = await projectByName(page, baseUrl, 'Riverside Tower');
		await documentSettings(page, baseUrl, project);
		const id = await drawing(page, baseUrl, project, `${number}-${Date.now().toString(36).slice(-5).toUpperCase()}`, [['Refusal sheet']]);
		await page.goto(`${baseUrl}/${project.organisationId}/${project.projectId}/documents/view?ids=${id}`);
		const layer = page.frameLocator('iframe[title="PDF document"]').locator('.page[data-page-number="1"] svg.markup-layer');
		await expect(layer).toBeAttached();
		const refuseCreates = () => page.route(`**/api/documents/${id}/annotations`, (route) => (route.request().method() === 'POST' ? route.fulfill({ status: 500, contentType: 'application/json', body: '{"success":false}' }) : route.continue()));
		return { id, layer, refuseCreates };
	}

	test('a shape the server refuses to create is not left on the page, and the user is told', async ({ page, baseUrl }) => {
		const { id, layer, refuseCreates } = await openDrawing(page, baseUrl, 'RC');
		await refuseCreates();
		await page.getByRole('button', { name: 'Rectangle (R)' }).click();
		const refused = page.waitForResponse((r) => r.request().method() === 'POST' && r.url().endsWith(`/${id}/annotations`));
		await dragOnPage(page, [0.2, 0.3], [0.4, 0.45]);
		expect((await refused).status()).toBe(500);
		await expect(page.getByText('Failed to create annotation')).toBeVisible();
		// Neither the shape nor its dashed preview stays once the server's list is drawn again.
		await expect(layer.locator('g[data-annotation-id]')).toHaveCount(0);
		await expect(layer.locator('rect, ellipse, line, path')).toHaveCount(0);
		expect(await stored(page, baseUrl, id)).toEqual([]);
	});

	test('a paste the server refuses leaves only the original, and the user is told', async ({ page, baseUrl }) => {
		const { id, layer, refuseCreates } = await openDrawing(page, baseUrl, 'RP');
		await page.getByRole('button', { name: 'Rectangle (R)' }).click();
		await dragOnPage(page, [0.2, 0.3], [0.4, 0.45]);
		await expect(layer.locator('g[data-type="rectangle"]')).toHaveCount(1);
		await page.getByRole('button', { name: 'Select tool (V)' }).click();
		await dragOnPage(page, [0.3, 0.4], [0.3, 0.4]);
		await expect(page.getByTestId('selection-count')).toHaveText('1 selected');

		await refuseCreates();
		// Once from the keyboard, once from the context menu at another spot.
		await page.keyboard.press('Control+c');
		await page.keyboard.press('Control+v');
		await expect(page.getByText('Failed to paste annotation')).toBeVisible();
		await expect(layer.locator('g[data-annotation-id]')).toHaveCount(1);
		await expect(page.getByText('Failed to paste annotation')).toHaveCount(0, { timeout: 15_000 });
		const box = (await layer.boundingBox())!;
		await page.mouse.click(box.x + box.width * 0.7, box.y + box.height * 0.7, { button: 'right' });
		await page.getByRole('menuitem', { name: 'Paste' }).click();
		await expect(page.getByText('Failed to paste annotation')).toBeVisible();
		await expect(layer.locator('g[data-annotation-id]')).toHaveCount(1);
		expect((await stored(page, baseUrl, id)).map((a) => a.annotationType)).toEqual(['rectangle']);
	});
});
