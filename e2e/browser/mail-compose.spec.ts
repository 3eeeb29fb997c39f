import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { documentSettings, registeredDocument } from './support/documents-api';
import { signInAt } from './support/session';

/** A project without mail lists offers to create them first; the worker's backend may have them already. */
async function createMailListsIfAsked(page: Page): Promise<void> {
	const create = page.getByRole('button', { name: 'Create Defaults', exact: true });
	await expect(create.or(page.getByRole('button', { name: 'Send Mail' }))).toBeVisible();
	if (await create.isVisible()) {
		await create.click();
		await page.getByRole('button', { name: 'Create Settings', exact: true }).click();
		await expect(page.getByText('Mail settings created for this project')).toBeVisible();
	}
}

async function addressTo(page: Page, search: string, name: RegExp): Promise<void> {
	await page.getByRole('button', { name: 'Mail Type', exact: true }).click();
	await page.getByRole('option').first().click();
	await page.getByRole('button', { name: 'To', exact: true }).click();
	await page.getByRole('combobox', { name: 'Search users...' }).fill(search);
	await page.getByRole('option', { name }).click();
	await page.keyboard.press('Escape');
}

async function sentMail(page: Page, baseUrl: string, project: { organisationId: string; projectId: string }): Promise<string> {
	// The sent mail's own page: "/mail/create?…" matches a bare "/mail/{id}" pattern too.
	await expect(page).toHaveURL(/\/mail\/(?!create)[^/?]+$/);
	const mailId = page.url().split('/').pop() ?? '';
	const reply = await page.request.get(`${baseUrl}/api/project/${project.organisationId}/${project.projectId}/mail/${mailId}`);
	expect(reply.ok()).toBe(true);
	return JSON.stringify(await reply.json());
}

test('a mail with one local attachment is composed, sent, and arrives with its file', async ({ page, baseUrl }) => {
	const dir = mkdtempSync(join(tmpdir(), 'ostrel-mail-'));
	const filePath = join(dir, 'site notes.txt');
	const content = 'Level 3 pour moved to Friday.\n';
	writeFileSync(filePath, content);
	try {
		await signInAt(page, baseUrl, 'admin@ostrel.test');
		const project = await projectByName(page, baseUrl, 'Riverside Tower');
		await page.goto(`${baseUrl}/${project.organisationId}/${project.projectId}/mail/create`);

		await createMailListsIfAsked(page);

		await page.getByRole('button', { name: 'Send Mail' }).click();
		await expect(page.getByText('Please select a mail type')).toBeVisible();
		await expect(page.getByText('At least one recipient is required')).toBeVisible();

		await addressTo(page, 'Casey', /Casey Contracts/);

		const subject = `Pour schedule ${Date.now()}`;
		await page.getByLabel('Subject').fill(subject);
		await page.getByRole('textbox', { name: 'Message' }).click();
		await page.keyboard.type('Please see the attached notes.');

		await page.getByRole('button', { name: 'Add Attachment' }).click();
		await page.getByRole('menuitem', { name: 'Local File' }).click();
		const upload = page.getByRole('dialog', { name: 'Upload files' });
		await expect(upload.getByText('You can upload 8 files (up to 8 MB each)')).toBeVisible();
		await upload.locator('[data-attachment-input]').setInputFiles(filePath);
		await expect(upload.locator('[data-upload-row="done"]')).toContainText('site notes.txt');
		await upload.getByRole('button', { name: 'Attach', exact: true }).click();
		await expect(page.locator('[data-attachments]')).toContainText('site notes.txt');

		await page.getByRole('button', { name: 'Send Mail' }).click();
		// What the backend stored: the subject, the body, the recipient and the file's bytes.
		const stored = await sentMail(page, baseUrl, project);
		expect(stored).toContain(subject);
		expect(stored).toContain('Please see the attached notes.');
		expect(stored).toContain('contracts@ostrel.test');
		const key = /"(mail-attachments\/[^"]+)"/.exec(stored)?.[1];
		expect(key).toBeTruthy();
		const file = await page.request.get(`${baseUrl}/api/files/${key}`);
		expect(await file.text()).toBe(content);
	} finally {
		rmSync(dir, { recursive: true, force: true });
	}
});

test('Issue Transmittal opens composition with the selected document attached, and the mail carries it', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	await documentSettings(page, baseUrl, project);
	const number = `TR-${Date.now()}`;
	const documentId = await registeredDocument(page, baseUrl, project, number);

	await page.goto(`${baseUrl}/${project.organisationId}/${project.projectId}/documents/register`);
	// Other tests register documents in this project too, so this one may not be on the first page.
	await page.getByRole('textbox', { name: 'Search' }).fill(number);
	const row = page.getByRole('row').filter({ has: page.getByRole('button', { name: number, exact: true }) });
	await row.getByRole('checkbox').check();
	await page.getByRole('toolbar', { name: 'Selected rows' }).getByRole('button', { name: 'Issue Transmittal' }).click();
	await expect(page).toHaveURL(new RegExp(`/mail/create\\?documents=${documentId}$`));

	await createMailListsIfAsked(page);
	const reference = `Document: Sheet ${number} (${number})`;
	await expect(page.locator('[data-attachment="document-reference"]')).toHaveText(new RegExp(reference.replace(/[()]/g, '\\$&')));
	await addressTo(page, 'Gina', /Gina Guest/);
	await page.getByLabel('Subject').fill(`Transmittal ${number}`);
	await page.getByRole('button', { name: 'Send Mail' }).click();

	const stored = await sentMail(page, baseUrl, project);
	expect(stored).toContain(documentId);
	expect(stored).toContain(reference);
});
