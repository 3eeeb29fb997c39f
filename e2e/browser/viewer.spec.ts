// The viewer screen against the real backend: tabs over registered PDFs, the overlay comparison
// of two single-page drawings and a spreadsheet larger than the grid shows.
import type { Page } from '@playwright/test';
import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { documentSettings, registeredDocument } from './support/documents-api';
import { pdfWithLines } from './support/documents-files';
import { signInAt } from './support/session';

type Project = Awaited<ReturnType<typeof projectByName>>;

const unique = () => `${Date.now().toString(36).slice(-4)}${Math.random().toString(36).slice(2, 5)}`.toUpperCase();

async function setUp(page: Page, baseUrl: string): Promise<Project> {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	await documentSettings(page, baseUrl, project);
	return project;
}

/** A registered file of any kind, stored and registered through the API. */
async function registeredFile(page: Page, baseUrl: string, project: Project, number: string, name: string, mimeType: string, buffer: Buffer): Promise<string> {
	const key = `documents/t${Date.now()}${Math.random().toString(36).slice(2, 8)}-${name}`;
	const query = `key=${encodeURIComponent(key)}&projectId=${project.projectId}&organisationId=${project.organisationId}`;
	const stored = await page.request.post(`${baseUrl}/api/files/storage?${query}`, { multipart: { file: { name, mimeType, buffer } } });
	expect(stored.status()).toBe(200);
	const { documentId } = (await stored.json()) as { documentId: string };
	const created = await page.request.post(`${baseUrl}/api/documents/register/create`, {
		data: { documentId, documentNumber: number, title: `Sheet ${number}`, revision: '1', discipline: 'General', organisationId: project.organisationId }
	});
	expect(created.ok()).toBe(true);
	const registered = await page.request.post(`${baseUrl}/api/documents/register-status`, { data: { documentIds: [documentId] } });
	expect((await registered.json()).type).toBe('success');
	return documentId;
}

const viewerUrl = (baseUrl: string, project: Project, ids: string[]) => `${baseUrl}/${project.organisationId}/${project.projectId}/documents/view?ids=${ids.join(',')}`;

test('two registered PDFs open in tabs; closing the active one shows the other', async ({ page, baseUrl }) => {
	const project = await setUp(page, baseUrl);
	const [a, b] = [`V-${unique()}1`, `V-${unique()}2`];
	const first = await registeredDocument(page, baseUrl, project, a);
	const second = await registeredDocument(page, baseUrl, project, b);
	await page.goto(viewerUrl(baseUrl, project, [first, second]));
	await expect(page).toHaveTitle('View Documents (2) | Ostrel');
	const tabs = page.getByRole('tablist', { name: 'Open documents' }).getByRole('tab');
	await expect(tabs).toHaveText([`${a} - Sheet ${a}`, `${b} - Sheet ${b}`]);
	await expect(tabs.first()).toHaveAttribute('aria-selected', 'true');
	await expect(page.locator('[data-document-selector]')).toHaveText(`${a} - Sheet ${a}`);
	// Tab changes rewrite the screen's address instead of adding a history entry each.
	const entries = await page.evaluate(() => history.length);

	await tabs.nth(1).click();
	await expect(page).toHaveURL(/activeTab=1/);
	await expect(page.locator('[data-document-selector]')).toHaveText(`${b} - Sheet ${b}`);
	await expect(page.locator(`[data-document-pane="${second}"] [data-renderer]`)).toBeVisible();

	await tabs.nth(1).getByRole('button', { name: 'Close tab' }).click();
	await expect(tabs).toHaveText([`${a} - Sheet ${a}`]);
	await expect(page).toHaveTitle('View Documents (1) | Ostrel');
	await expect(page.locator('[data-document-selector]')).toHaveText(`${a} - Sheet ${a}`);
	expect(await page.evaluate(() => history.length)).toBe(entries);

	await tabs.first().getByRole('button', { name: 'Close tab' }).click();
	await expect(page).toHaveURL(/\/documents\/register/);
});

/** Counts the pixels of a canvas that are close to a pure colour. */
async function pixelsNear(page: Page, selector: string, rgb: [number, number, number]): Promise<{ near: number; dark: number }> {
	return page.locator(selector).evaluate((canvas, target) => {
		const element = canvas as HTMLCanvasElement;
		const { data } = element.getContext('2d')!.getImageData(0, 0, element.width, element.height);
		let near = 0;
		let dark = 0;
		for (let i = 0; i < data.length; i += 4) {
			if (Math.abs(data[i] - target[0]) < 60 && Math.abs(data[i + 1] - target[1]) < 60 && Math.abs(data[i + 2] - target[2]) < 60) near += 1;
			if (data[i] < 60 && data[i + 1] < 60 && data[i + 2] < 60) dark += 1;
		}
		return { near, dark };
	}, rgb);
}

test('two single-page drawings overlay: base in red, the added layer blue and multiplied', async ({ page, baseUrl }) => {
	const project = await setUp(page, baseUrl);
	const [a, b] = [`OV-${unique()}1`, `OV-${unique()}2`];
	// Heavy bars of text so the tinted ink is easy to find.
	const heavy = (text: string) => pdfWithLines([[text, 'WWWWWWWWWWWWWWWWWWWWWWWW', text, text, text]]);
	const base = await registeredFile(page, baseUrl, project, a, `${a}.pdf`, 'application/pdf', heavy(`BASE ${a}`));
	const other = await registeredFile(page, baseUrl, project, b, `${b}.pdf`, 'application/pdf', heavy(`OTHER ${b}`));
	const twoPages = await registeredFile(page, baseUrl, project, `${a}-2P`, `${a}-2P.pdf`, 'application/pdf', pdfWithLines([['one'], ['two']]));

	await page.goto(viewerUrl(baseUrl, project, [twoPages, base]));
	await page.getByRole('button', { name: 'Overlay' }).click();
	await expect(page.getByRole('alert')).toContainText('Overlay mode is not available');
	await expect(page.locator('[data-overlay-compare]')).toHaveCount(0);

	await page.locator(`[data-viewer-tab="${base}"]`).click();
	await page.getByRole('button', { name: 'Overlay' }).click();
	const baseCanvas = page.locator('[data-overlay-layer="base"]');
	await expect(baseCanvas).toHaveAttribute('data-layer-ready', 'true', { timeout: 20_000 });
	await expect(page.getByText('No overlay layers. Use the Layers dropdown menu to add layers.')).toBeVisible();
	const red = await pixelsNear(page, '[data-overlay-layer="base"]', [255, 0, 0]);
	expect(red.near).toBeGreaterThan(100);
	expect(red.dark).toBe(0);

	await page.getByRole('button', { name: 'Add overlay layer' }).click();
	await page.getByPlaceholder('Search documents...').fill(b);
	await page.getByRole('option', { name: `${b} - Sheet ${b}` }).click();
	const layer = page.locator(`[data-overlay-layer="${other}"]`);
	await expect(layer).toHaveAttribute('data-layer-ready', 'true', { timeout: 20_000 });
	await expect(layer).toHaveCSS('mix-blend-mode', 'multiply');
	await expect(layer).toHaveCSS('opacity', '0.5');
	expect((await pixelsNear(page, `[data-overlay-layer="${other}"]`, [0, 0, 255])).near).toBeGreaterThan(100);

	const row = page.locator(`[data-layer-row="${other}"]`);
	await row.getByLabel('Change color').selectOption({ label: 'Green' });
	await expect.poll(async () => (await pixelsNear(page, `[data-overlay-layer="${other}"]`, [0, 255, 0])).near).toBeGreaterThan(100);
	await row.getByRole('button', { name: 'Hide layer' }).click();
	await expect(layer).toBeHidden();
	await row.getByRole('button', { name: 'Remove layer' }).click();
	await expect(layer).toHaveCount(0);
});

test('a 6,000 × 60 spreadsheet shows 5,000 rows, 50 columns and the note', async ({ page, baseUrl }) => {
	const project = await setUp(page, baseUrl);
	const number = `SS-${unique()}`;
	const lines = [Array.from({ length: 60 }, (_, c) => `H${c + 1}`).join(',')];
	for (let r = 1; r <= 6000; r++) lines.push(Array.from({ length: 60 }, (_, c) => `${r}:${c + 1}`).join(','));
	const id = await registeredFile(page, baseUrl, project, number, `${number}.csv`, 'text/csv', Buffer.from(lines.join('\n')));
	await page.goto(viewerUrl(baseUrl, project, [id]));

	// Reading 6,000 × 60 cells takes a while on a busy machine.
	await expect(page.locator('[data-sheet-note]')).toHaveText('Large dataset: Showing first 5,000 rows of 6,000, 50 columns of 60 for performance.', { timeout: 30_000 });
	const grid = page.locator('[data-sheet-grid]');
	await expect(grid).toHaveAttribute('aria-rowcount', '5001');
	await expect(grid.getByRole('columnheader')).toHaveCount(50);
	await expect(grid.getByRole('columnheader').last()).toHaveText('H50');
	await expect(grid.getByRole('gridcell', { name: '1:1', exact: true })).toBeVisible();
	await grid.evaluate((element) => (element.scrollTop = element.scrollHeight));
	await expect(grid.getByRole('gridcell', { name: '5000:50', exact: true })).toBeAttached();
	await expect(grid.getByRole('gridcell', { name: '5001:1', exact: true })).toHaveCount(0);
	await expect(grid.getByText('H51')).toHaveCount(0);
});
