// A batch of drawings and a letter through the whole register against the real backend:
// read by the title-block service, registered, grouped, combined, zipped, shared by link,
// superseded, marked obsolete and deleted.
import { readFileSync } from 'node:fs';
import type { Locator, Page } from '@playwright/test';
import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { minimalDocx, pdfPageCount, titleBlockPdf, zipEntryNames } from './support/documents-files';
import { signInAt } from './support/session';

const drawings = [
	{ file: 'ground-floor.pdf', number: 'A-101', title: 'Ground Floor Plan', revision: 'C', date: '13/02/2024', discipline: 'Architectural' },
	{ file: 'first-floor.pdf', number: 'A-102', title: 'First Floor Plan', revision: 'C', date: '14/02/2024', discipline: 'Architectural' },
	{ file: 'footings.pdf', number: 'S-201', title: 'Footing Details', revision: 'B', date: '20/02/2024', discipline: 'Structural' }
];
const letter = { file: 'site-letter.docx', number: 'L-001', title: 'Site access letter' };

async function createListsIfAsked(page: Page): Promise<void> {
	const setup = page.getByRole('button', { name: 'Create Defaults' });
	await expect(page.locator('[data-upload-input]').or(setup)).toHaveCount(1);
	if (await setup.isVisible()) {
		await setup.click();
		await page.getByRole('button', { name: 'Create Settings' }).click();
	}
	await expect(page.locator('[data-upload-input]')).toHaveCount(1);
}

function uploadRow(page: Page, name: string): Locator {
	return page.locator(`[data-upload-row="${name}"]`);
}

function registerRow(page: Page, number: string): Locator {
	return page.getByRole('row').filter({ has: page.getByRole('button', { name: number, exact: true }) });
}

/** Ticks exactly the register rows of these numbers. */
async function selectOnly(page: Page, numbers: string[]): Promise<void> {
	const ticked = page.getByRole('row').getByRole('checkbox', { checked: true });
	while ((await ticked.count()) > 0) await ticked.first().uncheck();
	for (const number of numbers) await registerRow(page, number).getByRole('checkbox').check();
}

function bulk(page: Page, label: string | RegExp): Locator {
	return page.getByRole('toolbar', { name: 'Selected rows' }).getByRole('button', { name: label });
}

test('drawings and a letter are read, registered, combined, zipped, shared, superseded, made obsolete and deleted', async ({ page, baseUrl }) => {
	test.setTimeout(240_000);
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;

	await test.step('upload three drawings and a letter', async () => {
		await page.goto(`${base}/upload`);
		await createListsIfAsked(page);
		await page.locator('[data-upload-input]').setInputFiles([
			...drawings.map((d) => ({ name: d.file, mimeType: 'application/pdf', buffer: titleBlockPdf(d) })),
			{
				name: letter.file,
				mimeType: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
				buffer: minimalDocx('Access to the site is from the north gate.')
			}
		]);
		for (const name of [...drawings.map((d) => d.file), letter.file]) {
			await expect(uploadRow(page, name).locator('[data-upload-status]')).toHaveAttribute('data-upload-status', 'uploaded');
		}
	});

	await test.step('AI Complete reads the drawings and leaves the letter alone', async () => {
		await page.getByRole('checkbox', { name: 'Select all files' }).check();
		await page.getByRole('button', { name: 'AI Complete' }).click();
		await expect(page.getByText('All 3 documents processed successfully')).toBeVisible({ timeout: 30_000 });
		for (const d of drawings) {
			await expect(uploadRow(page, d.file).locator('[data-upload-status]')).toHaveAttribute('data-upload-status', 'check');
		}
		await expect(uploadRow(page, letter.file).locator('[data-upload-status]')).toHaveAttribute('data-upload-status', 'uploaded');
		await expect(page.getByRole('button', { name: /^Register \(/ }).locator('..')).toHaveAttribute('title', /needs? review/);
	});

	await test.step('review and save every row, then register them', async () => {
		const details = page.locator('[data-details-form]');
		for (const d of drawings) {
			await uploadRow(page, d.file).getByRole('button', { name: d.file }).click();
			await expect(details.locator('input[name="documentNumber"]')).toHaveValue(d.number);
			await expect(details.locator('input[name="title"]')).toHaveValue(d.title);
			await expect(details.locator('input[name="revision"]')).toHaveValue(d.revision);
			// The lists made by the setup card are offered at once, with what was read chosen.
			const discipline = d.discipline === 'Structural' ? 'Structural' : 'Architecture';
			await expect(details.getByRole('combobox', { name: 'Discipline', exact: true })).toHaveText(new RegExp(`^${discipline}`));
			await details.getByRole('button', { name: 'Save Changes' }).click();
			await expect(uploadRow(page, d.file).locator('[data-upload-status]')).toHaveText('Ready');
		}
		await uploadRow(page, letter.file).getByRole('button', { name: letter.file }).click();
		await details.locator('input[name="documentNumber"]').fill(letter.number);
		await details.locator('input[name="title"]').fill(letter.title);
		await details.getByRole('button', { name: 'Save Changes' }).click();
		await expect(uploadRow(page, letter.file).locator('[data-upload-status]')).toHaveText('Ready');

		const register = page.getByRole('button', { name: 'Register (4)' });
		await expect(register).toBeEnabled();
		await register.click();
		await expect(page.getByRole('dialog', { name: 'Documents Registered Successfully' })).toBeVisible();
		await page.getByRole('button', { name: 'View Document Register' }).click();
		await expect(page).toHaveURL(/\/documents\/register/);
	});

	await test.step('the register groups them by the disciplines read from the sheets', async () => {
		for (const group of ['Architecture', 'Structural', 'General']) {
			await expect(page.locator('[data-group-row]', { hasText: group })).toBeVisible();
		}
		for (const number of [...drawings.map((d) => d.number), letter.number]) {
			await expect(page.getByRole('button', { name: number, exact: true })).toBeVisible();
		}
	});

	await test.step('combining refuses the letter and joins two drawings in order', async () => {
		await selectOnly(page, ['A-101', letter.number]);
		await bulk(page, 'Download as Single PDF').click();
		await expect(page.getByText('Cannot combine files: 1 file(s) are not PDFs')).toBeVisible();

		await selectOnly(page, ['A-101', 'S-201']);
		const download = page.waitForEvent('download');
		await bulk(page, 'Download as Single PDF').click();
		const combined = readFileSync(await (await download).path());
		expect(combined.subarray(0, 5).toString()).toBe('%PDF-');
		expect(pdfPageCount(combined)).toBe(2);
		await expect(page.getByText('PDFs combined successfully')).toBeVisible();
	});

	await test.step('a ZIP holds one entry per selected document', async () => {
		await selectOnly(page, ['A-101', 'S-201', letter.number]);
		const download = page.waitForEvent('download');
		await bulk(page, 'Download as Zip').click();
		const entries = zipEntryNames(readFileSync(await (await download).path()));
		expect([...entries].sort()).toEqual(['footings.pdf', 'ground-floor.pdf', letter.file]);
		await expect(page.getByText('ZIP file created successfully')).toBeVisible();
	});

	// Opening the link belongs to the public share page, which reads the token from the backend;
	// fetching the address alone proves nothing, as the app answers every path with its shell.
	await test.step('a 30-day public link is made for the selected documents', async () => {
		await selectOnly(page, ['A-101', 'A-102']);
		await bulk(page, 'Public Link').click();
		const dialog = page.getByRole('dialog', { name: 'Create Public Link' });
		await expect(dialog.getByText('Create a public link to share 2 documents with others.')).toBeVisible();
		await dialog.getByLabel('30 days').check();
		await dialog.getByRole('button', { name: 'Create Link' }).click();
		const link = await dialog.getByRole('textbox', { name: 'Public link' }).inputValue();
		expect(link).toMatch(new RegExp(`^${baseUrl.replace(/[.]/g, '\\.')}/public/[A-Za-z0-9_-]{40,}$`));
		await expect(dialog.getByText('• Expires in 30 days')).toBeVisible();
		await expect(dialog.getByText('• 2 documents')).toBeVisible();
		await dialog.getByRole('button', { name: 'Done' }).click();
	});

	await test.step('superseding a drawing makes its earlier revision Old', async () => {
		await selectOnly(page, ['A-102']);
		await bulk(page, 'Bulk Supersede').click();
		const dialog = page.getByRole('dialog', { name: 'Bulk Supersede Documents' });
		await expect(dialog.getByRole('textbox', { name: 'New revision' })).toHaveValue('D');
		await dialog.locator('[data-supersede-pool]').setInputFiles({
			name: 'first-floor-d.pdf',
			mimeType: 'application/pdf',
			buffer: titleBlockPdf({ ...drawings[1], revision: 'D' })
		});
		await expect(dialog.locator('[data-slot-file]')).toHaveText('first-floor-d.pdf');
		await dialog.getByRole('button', { name: 'Supersede Documents' }).click();
		await expect(page.getByText('Successfully superseded 1 document(s)')).toBeVisible();
		// The register is reached with one success toast and no hand-off left in the address.
		await expect(page).toHaveURL(/\/documents\/register$/);
		await expect(page.getByText('Documents superseded successfully')).toHaveCount(0);

		await expect(registerRow(page, 'A-102')).toHaveCount(1);
		await expect(registerRow(page, 'A-102').getByRole('cell', { name: 'D', exact: true })).toBeVisible();
		await page.getByRole('button', { name: 'Show all revisions' }).click();
		await expect(registerRow(page, 'A-102')).toHaveCount(2);
		// Only the earlier revision carries the badge.
		await expect(registerRow(page, 'A-102').getByText('Old', { exact: true })).toHaveCount(1);
		await expect(registerRow(page, 'A-102').filter({ has: page.getByRole('cell', { name: 'C', exact: true }) }).getByText('Old', { exact: true })).toBeVisible();
		await page.getByRole('button', { name: 'Show all revisions' }).click();
	});

	await test.step('an obsolete drawing leaves the register and returns with history', async () => {
		await selectOnly(page, ['S-201']);
		await bulk(page, 'Mark Obsolete').click();
		await page.getByRole('alertdialog').getByRole('button', { name: 'Mark as Obsolete' }).click();
		await expect(page.getByRole('button', { name: 'S-201', exact: true })).toHaveCount(0);
		await page.getByRole('button', { name: 'Show all revisions' }).click();
		await expect(registerRow(page, 'S-201').getByText('Obsolete', { exact: true })).toBeVisible();
	});

	await test.step('a document never sent in mail can be deleted from the register', async () => {
		await page.getByRole('button', { name: 'Show all revisions' }).click();
		await selectOnly(page, [letter.number]);
		await bulk(page, 'Delete').click();
		const confirm = page.getByRole('alertdialog', { name: 'Are you absolutely sure?' });
		await expect(confirm).toContainText('This action will permanently delete 1 document from the register.');
		await confirm.getByRole('button', { name: 'Delete Document', exact: true }).click();
		await expect(page.getByText('Successfully deleted 1 document from register')).toBeVisible();
		await expect(page.getByRole('button', { name: letter.number, exact: true })).toHaveCount(0);
	});
});
