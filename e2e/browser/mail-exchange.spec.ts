// Mail between the host and its guest organisation, driven through the screens: an RFI with
// files goes out, the guest answers it, and a transmittal issues drawings the guest could not
// see before. Only the starting data (mail lists, registered drawings) is made through the API.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Locator, Page } from '@playwright/test';
import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { documentSettings, registeredDocument } from './support/documents-api';
import { signInAt } from './support/session';

// A click that finds nothing fails in the step that made it, not at the end of the long test.
test.use({ actionTimeout: 20_000 });

type Project = Awaited<ReturnType<typeof projectByName>>;

async function mailLists(page: Page, baseUrl: string, project: Project): Promise<void> {
	for (const kind of ['mail-types', 'mail-statuses', 'mail-responses']) {
		// A second call finds the lists made already; either way they exist afterwards.
		await page.request.post(`${baseUrl}/api/projects/${project.projectId}/mail/templates/${kind}/defaults`, { data: { organisationId: project.organisationId } });
	}
}

/** A second person at their own browser, signed in. */
async function signedInPage(browser: Browser, baseUrl: string, email: string): Promise<Page> {
	const context = await browser.newContext({ locale: 'en-AU', timezoneId: 'Australia/Sydney' });
	const page = await context.newPage();
	await signInAt(page, baseUrl, email);
	return page;
}

/** Takes the entry of an option list (a composition select or a dialog's list) by its name. */
async function choose(page: Page, button: Locator, name: string): Promise<void> {
	await button.click();
	await page.getByRole('option', { name: new RegExp(`^${name}\\b`) }).click();
}

async function addressTo(page: Page, search: string, name: RegExp): Promise<void> {
	await page.getByRole('button', { name: 'To', exact: true }).click();
	await page.getByRole('combobox', { name: 'Search users...' }).fill(search);
	await page.getByRole('option', { name }).click();
	await page.keyboard.press('Escape');
}

/** Waits for the sent mail's own page ("/mail/create?…" would match a bare "/mail/{id}" too). */
async function sentMailId(page: Page): Promise<string> {
	await expect(page).toHaveURL(/\/mail\/(?!create)[^/?]+$/);
	return page.url().split('/').pop() ?? '';
}

function registerRow(page: Page, number: string): Locator {
	return page.getByRole('row').filter({ has: page.getByRole('button', { name: number, exact: true }) });
}

test('an RFI goes to the guest, is answered, and a transmittal issues drawings the guest could not see before', async ({ page, browser, baseUrl }) => {
	test.setTimeout(240_000);
	const dir = mkdtempSync(join(tmpdir(), 'ostrel-mail-'));
	const files = [
		{ name: 'pour sequence.txt', content: 'Pour level 3 before level 4 walls.\n' },
		{ name: 'crane plan.csv', content: 'lift,weight\nslab panel,4.2\n' }
	];
	for (const file of files) writeFileSync(join(dir, file.name), file.content);
	let guest: Page | null = null;
	try {
		await signInAt(page, baseUrl, 'admin@ostrel.test');
		const project = await projectByName(page, baseUrl, 'Riverside Tower');
		const projectBase = `${baseUrl}/${project.organisationId}/${project.projectId}`;
		await mailLists(page, baseUrl, project);
		await documentSettings(page, baseUrl, project);
		const stamp = Date.now();
		const drawings = [`A-${stamp}-101`, `A-${stamp}-102`];
		for (const number of drawings) await registeredDocument(page, baseUrl, project, number);

		// The admin writes the RFI with its two files and an open status.
		await page.goto(`${projectBase}/mail/create`);
		await choose(page, page.getByRole('button', { name: 'Mail Type', exact: true }), 'RFI');
		await addressTo(page, 'Gina', /Gina Guest/);
		const subject = `Level 3 pour sequence ${stamp}`;
		await page.getByLabel('Subject').fill(subject);
		await choose(page, page.getByRole('button', { name: 'Status', exact: true }), 'Open');
		await page.getByRole('textbox', { name: 'Message' }).click();
		await page.keyboard.type('Can level 3 be poured before the level 4 walls?');
		await page.getByRole('button', { name: 'Add Attachment' }).click();
		await page.getByRole('menuitem', { name: 'Local File' }).click();
		const upload = page.getByRole('dialog', { name: 'Upload files' });
		await upload.locator('[data-attachment-input]').setInputFiles(files.map((file) => join(dir, file.name)));
		await expect(upload.locator('[data-upload-row="done"]')).toHaveCount(2);
		await upload.getByRole('button', { name: 'Attach', exact: true }).click();
		for (const file of files) await expect(page.locator('[data-attachments]')).toContainText(file.name);
		await page.getByRole('button', { name: 'Send Mail' }).click();
		const rfiId = await sentMailId(page);
		const rfiNumber = (await page.locator('[data-mail-number]').first().innerText()).trim();
		expect(rfiNumber).toMatch(/RFI/);

		// Before the transmittal the guest's register does not hold the drawings.
		guest = await signedInPage(browser, baseUrl, 'guest@ostrel.test');
		await guest.goto(`${projectBase}/documents/register`);
		await expect(guest.getByRole('heading', { name: 'Documents Register' })).toBeVisible();
		// The body row after the header and filter rows: a document, or "No results." once read.
		await expect(guest.getByRole('row').nth(2)).toBeVisible();
		await guest.waitForLoadState('networkidle');
		for (const number of drawings) await expect(guest.getByRole('button', { name: number, exact: true })).toHaveCount(0);

		// The guest finds the RFI in the inbox, with both files, and replies.
		await guest.goto(`${projectBase}/mail/inbox`);
		await guest.locator(`[data-mail-link="${rfiId}"]`).click();
		await expect(guest.getByRole('heading', { name: subject })).toBeVisible();
		for (const file of files) await expect(guest.locator(`[data-mail-view="${rfiId}"]`)).toContainText(file.name);
		await guest.getByRole('button', { name: 'Reply', exact: true }).click();
		await expect(guest).toHaveURL(/\/mail\/create\?reply=/);
		await expect(guest.getByLabel('Subject')).toHaveValue(new RegExp(subject));
		await guest.getByRole('textbox', { name: 'Message' }).click();
		await guest.keyboard.type('Yes, once the level 3 props are certified.');
		await guest.getByRole('button', { name: 'Send Mail' }).click();
		const replyId = await sentMailId(guest);
		expect(replyId).not.toBe(rfiId);

		// The guest answers the RFI itself: response "Approved", status "Closed".
		await guest.goto(`${projectBase}/mail/${rfiId}`);
		await expect(guest.getByRole('heading', { name: subject })).toBeVisible();
		const rfiView = guest.locator(`[data-mail-view="${rfiId}"]`);
		await rfiView.getByRole('button', { name: 'Mail actions' }).click();
		await guest.getByRole('menuitem', { name: 'Change Response' }).click();
		const responseDialog = guest.getByRole('dialog', { name: 'Change mail response' });
		await responseDialog.getByRole('option', { name: /^Approved/ }).click();
		await responseDialog.getByRole('button', { name: 'Save changes' }).click();
		await expect(guest.getByText('Response updated successfully')).toBeVisible();
		await expect(rfiView.locator('[data-response]')).toContainText('Approved');
		await rfiView.locator('[data-status-badge]').click();
		const statusDialog = guest.getByRole('dialog', { name: 'Change mail status' });
		await statusDialog.getByRole('option', { name: /^Closed/ }).click();
		await statusDialog.getByRole('button', { name: 'Save changes' }).click();
		await expect(guest.getByText('Status updated successfully')).toBeVisible();

		// The admin sees the thread of both mails, the response, and the status history.
		await page.goto(`${projectBase}/mail/${rfiId}`);
		const thread = page.locator('[data-thread]');
		await expect(thread.locator('[data-thread-entry]')).toHaveCount(2);
		await expect(thread.locator(`[data-thread-entry="${rfiId}"]`)).toContainText(subject);
		await expect(thread.locator(`[data-thread-entry="${replyId}"]`)).toContainText('Gina Guest');
		await expect(thread.locator(`[data-thread-entry="${replyId}"]`)).toHaveAttribute('data-level', '1');
		const adminView = page.locator(`[data-mail-view="${rfiId}"]`);
		await expect(adminView.locator('[data-response]')).toContainText('Approved');
		await adminView.locator('[data-status-badge]').click();
		await page.getByRole('dialog', { name: 'Change mail status' }).getByRole('button', { name: 'History' }).click();
		const history = page.getByRole('dialog', { name: 'Mail Status History' }).locator('[data-status-history] li');
		await expect(history).toHaveCount(2);
		await expect(history.filter({ hasText: 'Status changed to: Closed' })).toContainText('guest@ostrel.test');
		await expect(history.filter({ hasText: 'Status changed to: Open' })).toContainText('admin@ostrel.test');
		await page.keyboard.press('Escape');
		// The reply's page shows the RFI below it.
		await page.goto(`${projectBase}/mail/${replyId}`);
		await expect(page.locator(`[data-mail-view="${replyId}"]`)).toContainText('Yes, once the level 3 props are certified.');
		await expect(page.locator(`[data-mail-view="${rfiId}"]`)).toContainText('Can level 3 be poured before the level 4 walls?');

		// The admin issues both drawings from the register.
		await page.goto(`${projectBase}/documents/register`);
		await page.getByRole('textbox', { name: 'Search' }).fill(String(stamp));
		for (const number of drawings) await registerRow(page, number).getByRole('checkbox').check();
		await page.getByRole('toolbar', { name: 'Selected rows' }).getByRole('button', { name: 'Issue Transmittal' }).click();
		await expect(page).toHaveURL(/\/mail\/create\?documents=/);
		await expect(page.locator('[data-attachment="document-reference"]')).toHaveCount(2);
		await choose(page, page.getByRole('button', { name: 'Mail Type', exact: true }), 'Transmittal');
		await addressTo(page, 'Gina', /Gina Guest/);
		await page.getByLabel('Subject').fill(`Issue of drawings ${stamp}`);
		await page.getByRole('button', { name: 'Send Mail' }).click();
		await sentMailId(page);
		const transmittalNumber = (await page.locator('[data-mail-number]').first().innerText()).trim();

		// Now the guest sees the drawings, opens one, and finds them on the transmittals screen.
		await guest.goto(`${projectBase}/documents/register`);
		for (const number of drawings) await expect(guest.getByRole('button', { name: number, exact: true })).toBeVisible();
		await guest.getByRole('button', { name: drawings[0], exact: true }).click();
		await expect(guest).toHaveURL(/\/documents\/view\?ids=/);
		await expect(guest.getByText(drawings[0]).first()).toBeVisible();

		await guest.goto(`${projectBase}/documents/transmittals`);
		await choose(guest, guest.getByRole('button', { name: 'Organisation:', exact: true }), 'Kestrel Engineering');
		await expect(guest.getByText('Transmittal Matrix - Kestrel Engineering')).toBeVisible();
		const matrix = guest.getByRole('table');
		await expect(matrix.getByRole('columnheader', { name: new RegExp(transmittalNumber) })).toBeVisible();
		// Each drawing's row holds revision 1 as sent in the transmittal; the RFI carried none.
		for (const number of drawings) await expect(matrix.getByRole('row').filter({ hasText: number }).getByRole('link', { name: '1', exact: true })).toBeVisible();
		await expect(matrix.getByRole('columnheader', { name: new RegExp(rfiNumber) })).toHaveCount(0);
	} finally {
		await guest?.context().close();
		rmSync(dir, { recursive: true, force: true });
	}
});

test('autosave over 70 seconds of typing stores exactly one draft', async ({ page, baseUrl }) => {
	test.setTimeout(180_000);
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const projectBase = `${baseUrl}/${project.organisationId}/${project.projectId}`;
	await mailLists(page, baseUrl, project);

	await page.goto(`${projectBase}/mail/create`);
	await choose(page, page.getByRole('button', { name: 'Mail Type', exact: true }), 'General');
	await addressTo(page, 'Casey', /Casey Contracts/);
	const subject = `Site diary ${Date.now()}`;
	await page.getByLabel('Subject').fill(subject);
	await page.getByRole('textbox', { name: 'Message' }).click();
	// Typing all along, so that the second autosave (a minute after the page opened) finds body
	// text and stores the mail again: over the draft the first one made, not as a second draft.
	const started = Date.now();
	let words = 0;
	let typedBetweenSaves = '';
	while (Date.now() - started < 70_000) {
		await page.keyboard.type(`word${++words} `, { delay: 40 });
		if (!typedBetweenSaves && Date.now() - started > 45_000) typedBetweenSaves = `word${words} `;
	}

	// A second tab, so that the composer (still holding unsaved text) stays open.
	const drafts = await page.context().newPage();
	await drafts.goto(`${projectBase}/mail/drafts`);
	const rows = drafts.getByRole('row').filter({ hasText: subject });
	await expect(rows).toHaveCount(1);
	const draftId = await rows.locator('[data-mail-link]').getAttribute('data-mail-link');
	const stored = await (await page.request.get(`${baseUrl}/api/project/${project.organisationId}/${project.projectId}/mail/${draftId}`)).json();
	expect(JSON.stringify(stored)).toContain(typedBetweenSaves);
});
