// The document screens against the real backend: upload, complete, register, find in the register.
import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { pdfWithLines } from './support/documents-files';
import { signInAt } from './support/session';

/** A one-page PDF with a line of text. */
function pdf(text: string): Buffer {
	return pdfWithLines([[text]]);
}

type Page = import('@playwright/test').Page;

/** Uploads one file on the upload screen, gives it a number, saves it and selects it. */
async function uploadReady(page: Page, name: string, buffer: Buffer, number: string): Promise<void> {
	const setup = page.getByRole('button', { name: 'Create Defaults' });
	await expect(page.locator('[data-upload-input]').or(setup)).toHaveCount(1);
	if (await setup.isVisible()) {
		await setup.click();
		await page.getByRole('button', { name: 'Create Settings' }).click();
	}
	await page.locator('[data-upload-input]').setInputFiles({ name, mimeType: 'application/octet-stream', buffer });
	const row = page.locator(`[data-upload-row="${name}"]`);
	await expect(row.locator('[data-upload-status]')).toHaveAttribute('data-upload-status', 'uploaded');
	await page.locator('[data-details-form] input[name="documentNumber"]').fill(number);
	await page.locator('[data-details-form]').getByRole('button', { name: 'Save Changes' }).click();
	await expect(row.locator('[data-upload-status]')).toHaveText('Ready');
	await row.getByRole('checkbox').check();
}

test('an uploaded PDF is completed, registered and listed under its discipline', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	const number = `E2E-${Date.now()}`;

	await page.goto(`${base}/upload`);
	await expect(page.getByRole('heading', { name: 'Upload Documents' })).toBeVisible();
	// The demo project starts without document lists: the setup card creates them.
	await expect(page.getByRole('heading', { name: 'Documents Settings Required' })).toBeVisible();
	await page.getByRole('button', { name: 'Create Defaults' }).click();
	await page.getByRole('button', { name: 'Create Settings' }).click();
	await expect(page.getByText('Document settings created for this project')).toBeVisible();
	await page.locator('[data-upload-input]').setInputFiles({ name: 'plan.pdf', mimeType: 'application/pdf', buffer: pdf('Ground floor plan') });
	const row = page.locator('[data-upload-row="plan.pdf"]');
	await expect(row.locator('[data-upload-status]')).toHaveAttribute('data-upload-status', 'uploaded');

	const details = page.locator('[data-details-form]');
	await details.locator('input[name="documentNumber"]').fill(number);
	await details.locator('input[name="title"]').fill('Ground floor plan');
	await details.getByRole('button', { name: 'Save Changes' }).click();
	await expect(row.locator('[data-upload-status]')).toHaveText('Ready');

	const register = page.getByRole('button', { name: /^Register \(/ });
	await expect(register).toBeDisabled();
	await row.getByRole('checkbox').check();
	await expect(register).toBeEnabled();
	await register.click();
	await expect(page.getByRole('dialog', { name: 'Documents Registered Successfully' })).toBeVisible();
	await page.getByRole('button', { name: 'View Document Register' }).click();

	await expect(page).toHaveURL(/\/documents\/register/);
	await expect(page.getByRole('heading', { name: 'Documents Register' })).toBeVisible();
	await expect(page.locator('[data-group-row]', { hasText: 'General' })).toBeVisible();
	await expect(page.getByRole('button', { name: number })).toBeVisible();
});

test('marking a document obsolete hides it until history is shown', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	const number = `OBS-${Date.now()}`;

	await page.goto(`${base}/upload`);
	await uploadReady(page, 'old.pdf', pdf('Old plan'), number);
	await page.getByRole('button', { name: /^Register \(/ }).click();
	await page.getByRole('button', { name: 'View Document Register' }).click();

	const entry = page.getByRole('row').filter({ has: page.getByRole('button', { name: number }) });
	await entry.getByRole('checkbox').check();
	await page.getByRole('toolbar', { name: 'Selected rows' }).getByRole('button', { name: 'Mark Obsolete' }).click();
	await page.getByRole('alertdialog').getByRole('button', { name: 'Mark as Obsolete' }).click();
	await expect(page.getByRole('button', { name: number })).toHaveCount(0);

	await page.getByRole('button', { name: 'Show all revisions' }).click();
	await expect(entry.getByText('Obsolete', { exact: true })).toBeVisible();
});

test('a document saved in temporary files can be deleted from there', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	const number = `TMP-${Date.now()}`;

	await page.goto(`${base}/upload`);
	await uploadReady(page, 'notes.docx', Buffer.from('not really a word file'), number);
	await page.getByRole('button', { name: /^Save in Temporary Files \(/ }).click();

	await expect(page).toHaveURL(/\/documents\/temp/);
	const entry = page.getByRole('row').filter({ has: page.getByRole('link', { name: number }) });
	await entry.getByRole('button', { name: 'Open menu' }).click();
	await page.getByRole('menuitem', { name: 'Delete' }).click();
	await expect(page.getByText('Document deleted successfully')).toBeVisible();
	await expect(page.getByRole('link', { name: number })).toHaveCount(0);
});
