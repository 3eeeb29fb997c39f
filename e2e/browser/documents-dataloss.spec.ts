// Faults of the document screens that lose work or lead nowhere, against the real backend.
import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { documentSettings, registeredDocument } from './support/documents-api';
import { pdfWithLines } from './support/documents-files';
import { signInAt } from './support/session';

function overlaps(a: { x: number; y: number; width: number; height: number }, b: { x: number; y: number; width: number; height: number }): boolean {
	return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

test('bulk edit Remove takes a registered document off the page without deleting it, and toasts leave Save Changes free', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const stamp = Date.now();
	await documentSettings(page, baseUrl, project);
	const ids = [await registeredDocument(page, baseUrl, project, `KEEP-A-${stamp}`), await registeredDocument(page, baseUrl, project, `KEEP-B-${stamp}`)];
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	await page.goto(`${base}/register`);
	await page.evaluate((records) => localStorage.setItem('bulkEditDocuments', JSON.stringify(records)), ids.map((id, index) => ({ id, fileName: `KEEP-${index}.pdf`, contentLength: 100 })));
	await page.goto(`${base}/upload?mode=edit`);
	await expect(page.getByText('Files: 2 (2 selected)')).toBeVisible();

	// A toast is showing while the details form is ready to save.
	const save = page.locator('[data-details-form]').getByRole('button', { name: 'Save Changes' });
	// Down the form, as when filling in its last fields.
	await page.locator('[data-details-form] textarea[name="notes"]').scrollIntoViewIfNeeded();
	await save.scrollIntoViewIfNeeded();
	await expect(save).toBeVisible();
	const toasts = page.locator('[data-sonner-toast]');
	await expect(toasts.first()).toBeVisible();
	const saveBox = await save.boundingBox();
	for (const box of await toasts.evaluateAll((nodes) => nodes.map((node) => node.getBoundingClientRect().toJSON()))) {
		expect(overlaps(saveBox!, box)).toBe(false);
	}

	const deletes: string[] = [];
	page.on('request', (request) => {
		if (request.method() === 'DELETE') deletes.push(request.url());
	});
	await page.getByRole('toolbar', { name: 'Upload actions' }).getByRole('button', { name: 'Remove' }).click();
	await expect(page.getByText('Files: 0 (0 selected)')).toBeVisible();
	expect(deletes).toEqual([]);
	for (const id of ids) expect((await page.request.get(`${baseUrl}/api/documents/${id}`)).status()).toBe(200);
	// Nothing of this visit is at stake: leaving asks nothing.
	await page.getByRole('link', { name: 'Temporary Documents' }).click();
	await expect(page).toHaveURL(/\/documents\/temp/);
});

test('after a bulk-edit registration, Upload More Documents opens a fresh upload screen', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	await documentSettings(page, baseUrl, project);
	const stamp = Date.now();
	const ids = [await registeredDocument(page, baseUrl, project, `MORE-A-${stamp}`, undefined, false), await registeredDocument(page, baseUrl, project, `MORE-B-${stamp}`, undefined, false)];
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	await page.goto(`${base}/temp`);
	await page.evaluate((records) => localStorage.setItem('bulkEditDocuments', JSON.stringify(records)), ids.map((id, index) => ({ id, fileName: `MORE-${index}.pdf` })));
	await page.goto(`${base}/upload?mode=edit`);
	await expect(page.getByText('Files: 2 (2 selected)')).toBeVisible();
	await page.getByRole('toolbar', { name: 'Upload actions' }).getByRole('button', { name: 'Bulk Edit' }).click();
	const dialog = page.getByRole('dialog', { name: 'Bulk Edit Documents' });
	await dialog.getByLabel('Notes').fill('Ready to register');
	await dialog.getByRole('button', { name: 'Update 2 Documents' }).click();
	await page.getByRole('button', { name: 'Register (2)' }).click();
	await page.getByRole('dialog', { name: 'Documents Registered Successfully' }).getByRole('button', { name: 'Upload More Documents' }).click();
	await expect(page).toHaveURL(/\/documents\/upload$/);
	await expect(page.getByText('Files: 0 (0 selected)')).toBeVisible();
	await expect(page.getByText('Failed to load documents for editing')).toHaveCount(0);
});

test('leaving while a file uploads asks first, and leaving stops the upload', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	await documentSettings(page, baseUrl, project);
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	await page.goto(`${base}/upload`);
	let release: () => void = () => {};
	const held = new Promise<void>((resolve) => (release = resolve));
	await page.route('**/api/files/storage?*', async (route) => {
		await held;
		await route.continue().catch(() => {});
	});
	const creates: string[] = [];
	page.on('request', (request) => {
		if (request.url().endsWith('/api/documents/register/create')) creates.push(request.url());
	});
	await page.locator('[data-upload-input]').setInputFiles({ name: 'slow.pdf', mimeType: 'application/pdf', buffer: pdfWithLines([['Slow']]) });
	await expect(page.locator('[data-upload-row="slow.pdf"] [data-upload-status]')).toHaveAttribute('data-upload-status', 'uploading');

	await page.getByRole('link', { name: 'Temporary Documents' }).click();
	const ask = page.getByRole('alertdialog', { name: 'Discard unsaved changes?' });
	await expect(ask).toBeVisible();
	await ask.getByRole('button', { name: 'Leave Page' }).click();
	await expect(page).toHaveURL(/\/documents\/temp/);
	release();
	await page.waitForTimeout(500);
	expect(creates).toEqual([]);
});

test('the favourites dialog loads the list and presets the current path', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const path = `/${project.organisationId}/${project.projectId}/documents/register`;
	await page.goto(`${baseUrl}${path}`);
	const listed = page.waitForRequest((request) => request.method() === 'GET' && new URL(request.url()).pathname === '/api/favorites');
	await page.getByRole('button', { name: 'Favorites' }).click();
	await listed;
	const dialog = page.getByRole('dialog', { name: 'Favorites' });
	await expect(dialog.getByText('No favorites yet')).toBeVisible();
	await expect(dialog.getByLabel('URL')).toHaveValue(path);
});

test('Tool Settings and Go to Settings land on the tools frame; without tools rights it is Access Denied', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	await page.goto(`${baseUrl}/${project.organisationId}/${project.projectId}/documents/register`);
	await page.getByRole('button', { name: 'Tool Settings' }).click();
	await page.getByRole('menuitem', { name: 'Project Settings' }).click();
	await expect(page).toHaveURL(new RegExp(`/${project.projectId}/tools/document-templates$`));
	const frame = page.getByRole('navigation', { name: 'Project Tool Settings' });
	await expect(frame.getByRole('link', { name: 'Document Templates' })).toHaveAttribute('aria-current', 'page');
	await frame.getByRole('link', { name: 'Mail Templates' }).click();
	await expect(page).toHaveURL(/\/tools\/mail-templates$/);
	await expect(page.getByRole('heading', { name: 'Mail Templates' })).toBeVisible();

	await page.goto(`${baseUrl}/${project.organisationId}/tools/budget-codes`);
	await expect(page.getByRole('navigation', { name: 'Organisation Tool Settings' }).getByRole('link', { name: 'Budget Codes' })).toHaveAttribute('aria-current', 'page');
	await expect(page).toHaveTitle('Budget Codes | Ostrel');

	const other = await page.context().browser()!.newContext();
	const guest = await other.newPage();
	await signInAt(guest, baseUrl, 'contracts@ostrel.test');
	await guest.goto(`${baseUrl}/${project.organisationId}/${project.projectId}/tools/document-templates`);
	await expect(guest.getByRole('heading', { name: 'Access Denied' })).toBeVisible();
	await other.close();
});

test('a revision date shows as its own day west of UTC, in the register and on the detail page', async ({ browser, baseUrl }) => {
	const context = await browser.newContext({ timezoneId: 'America/Los_Angeles', locale: 'en-US' });
	const page = await context.newPage();
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const number = `DAY-${Date.now()}`;
	const id = await registeredDocument(page, baseUrl, project, number, '2026-03-12');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;

	await page.goto(`${base}/register`);
	const row = page.getByRole('row').filter({ has: page.getByRole('button', { name: number, exact: true }) });
	await expect(row).toContainText('Mar 12, 2026');
	await expect(row).not.toContainText('Mar 11, 2026');

	await page.goto(`${base}/${id}`);
	await page.getByRole('tab', { name: 'Properties' }).click();
	await expect(page.getByText('Mar 12, 2026')).toBeVisible();
	const card = page.locator('[data-revision-card]').filter({ hasText: 'Rev. 1' }).first();
	await expect(card).toContainText('Mar 12');
	await expect(card).not.toContainText(/AM|PM|Mar 11/);
	await context.close();
});
