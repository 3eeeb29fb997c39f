// The building-model viewer: an IFC file made in the test, stored and opened in the viewer
// screen, is drawn with WebGL from the app's own parser and worker files.
import type { Page } from '@playwright/test';
import { test, expect } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { documentSettings } from './support/documents-api';
import { blockIfc } from './support/documents-files';
import { signInAt } from './support/session';

// The machines that run these tests have no GPU; WebGL then runs on the software rasteriser,
// which Chromium enables only on request.
test.use({
	launchOptions: {
		executablePath: '/usr/bin/chromium',
		args: ['--no-sandbox', '--disable-gpu', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync']
	}
});

/** Share of the element's pixels that differ clearly from its top-left pixel (the background). */
async function drawnShare(page: Page, selector: string): Promise<number> {
	const shot = await page.locator(selector).screenshot();
	return page.evaluate(async (png) => {
		const image = new Image();
		image.src = `data:image/png;base64,${png}`;
		await image.decode();
		const canvas = document.createElement('canvas');
		canvas.width = image.width;
		canvas.height = image.height;
		const context = canvas.getContext('2d')!;
		context.drawImage(image, 0, 0);
		const { data } = context.getImageData(0, 0, image.width, image.height);
		let differing = 0;
		for (let i = 0; i < data.length; i += 4) {
			if (Math.abs(data[i] - data[0]) + Math.abs(data[i + 1] - data[1]) + Math.abs(data[i + 2] - data[2]) > 30) differing++;
		}
		return differing / (data.length / 4);
	}, shot.toString('base64'));
}

test('an IFC model opens in the model viewer and is drawn', async ({ page, baseUrl }) => {
	// The parser and the 3D engine are several megabytes, loaded on a busy two-core machine.
	test.setTimeout(120_000);
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	await documentSettings(page, baseUrl, project);
	const key = `documents/m${Date.now()}-block.ifc`;
	const stored = await page.request.post(`${baseUrl}/api/files/storage?key=${encodeURIComponent(key)}&projectId=${project.projectId}&organisationId=${project.organisationId}`, {
		multipart: { file: { name: 'block.ifc', mimeType: 'application/octet-stream', buffer: blockIfc() } }
	});
	expect(stored.status()).toBe(200);
	const { documentId } = (await stored.json()) as { documentId: string };
	const created = await page.request.post(`${baseUrl}/api/documents/register/create`, {
		data: { documentId, documentNumber: 'M-001', title: 'Block model', revision: '1', organisationId: project.organisationId, registered: 1 }
	});
	expect(created.ok()).toBe(true);

	const errors: string[] = [];
	page.on('pageerror', (error) => errors.push(error.message));
	const assets: string[] = [];
	page.on('request', (request) => assets.push(request.url()));

	await page.goto(`${baseUrl}/${project.organisationId}/${project.projectId}/documents/view?ids=${documentId}`);
	const viewer = page.locator('[data-model-viewer]');
	await expect(viewer).toHaveAttribute('data-model-viewer', 'ready', { timeout: 60_000 });
	await expect(page.locator('[data-model-canvas] canvas')).toBeVisible();
	// A block seen whole covers a fair part of the view; an empty scene is one flat colour.
	await expect.poll(() => drawnShare(page, '[data-model-canvas]'), { timeout: 20_000 }).toBeGreaterThan(0.02);

	// The view shows the user's model alone: no mark, badge or panel of the libraries lies over it.
	const overlaid = await page.locator('[data-model-canvas]').evaluate((host) => [...host.querySelectorAll('*')].filter((element) => !(element instanceof HTMLCanvasElement)).map((element) => element.outerHTML.slice(0, 120)));
	expect(overlaid).toEqual([]);
	expect(errors).toEqual([]);
	// The parser and the worker come from the app's own files.
	expect(assets.filter((url) => !url.startsWith(baseUrl) && !url.startsWith('blob:') && !url.startsWith('data:'))).toEqual([]);
	expect(assets.some((url) => url === `${baseUrl}/ifc/web-ifc.wasm`)).toBe(true);
	expect(assets.some((url) => url === `${baseUrl}/ifc/fragments-worker.mjs`)).toBe(true);
});
