// The document screens against the real backend: upload, complete, register, find in the register.
import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { chooseOption, pickDatePreset } from './support/controls';
import { documentSettings, registeredDocument } from './support/documents-api';
import { pdfWithLines } from './support/documents-files';
import { signInAt } from './support/session';

/** A one-page PDF with a line of text. */
function pdf(text: string): Buffer {
	return pdfWithLines([[text]]);
}

type Page = import('@playwright/test').Page;
type Locator = import('@playwright/test').Locator;

// A row's menu by keys: a toast of the step before can still lie over the row's last column,
// and a pointer resting on a toast keeps it on screen.
async function chooseFromRowMenu(row: Locator, item: string): Promise<void> {
	await row.getByRole('button', { name: 'Open menu' }).press('Enter');
	await row.page().getByRole('menuitem', { name: item }).press('Enter');
}

/** Saves the details form and waits for the row to turn Ready; a failed save shows its toast. */
async function saveDetails(page: Page, row: Locator): Promise<void> {
	await page.locator('[data-details-form]').getByRole('button', { name: 'Save Changes' }).click();
	const failed = page.getByText('Failed to update document');
	// The save waits on the backend, which shares the machine's two cores with the other suites.
	await expect(row.locator('[data-upload-status]').or(failed)).toHaveText('Ready', { timeout: 15_000 });
}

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
	await saveDetails(page, row);
	await row.getByRole('checkbox').check();
}

test('an uploaded PDF is completed, registered and listed under its discipline', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	// The backend is shared by every test of this worker, and the other document tests set
	// up Riverside Tower's lists; no other test uses Northgate Depot, so its setup card is
	// still there whichever tests ran first.
	const project = await projectByName(page, baseUrl, 'Northgate Depot');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	const number = `E2E-${Date.now()}`;

	await page.goto(`${base}/upload`);
	await expect(page.getByRole('heading', { name: 'Upload Documents' })).toBeVisible();
	// A demo project starts without document lists: the setup card creates them.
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
	await saveDetails(page, row);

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
	await chooseFromRowMenu(entry, 'Delete');
	await expect(page.getByText('Document deleted successfully')).toBeVisible();
	await expect(page.getByRole('link', { name: number })).toHaveCount(0);
});

test('the register shows a skeleton while it loads, and a failed load offers Try Again', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const screen = `${baseUrl}/${project.organisationId}/${project.projectId}/documents/register`;
	const registerPath = `/api/project/${project.organisationId}/${project.projectId}/documents/register`;
	const pageData = (url: URL) => url.pathname === registerPath;

	let release: () => void = () => {};
	const held = new Promise<void>((resolve) => (release = resolve));
	await page.route(pageData, async (route) => {
		await held;
		await route.continue();
	});
	await page.goto(screen);
	await expect(page.locator('[data-skeleton] tr')).toHaveCount(10);
	await expect(page.locator('[data-skeleton] tr').first().locator('td')).toHaveCount(8);
	release();
	await expect(page.locator('[data-skeleton]')).toHaveCount(0);
	await expect(page.getByRole('textbox', { name: 'Search' })).toBeVisible();
	await page.unroute(pageData);

	await page.route(pageData, (route) => route.fulfill({ status: 500, contentType: 'application/json', body: '{"success":false,"error":"boom"}' }));
	await page.goto(screen);
	const failure = page.getByRole('alert').filter({ hasText: 'Failed to load documents' });
	// The reply's own text, not a bare status.
	await expect(failure).toContainText('boom');
	await expect(failure).not.toContainText('Request failed with status');
	await page.unroute(pageData);
	await failure.getByRole('button', { name: 'Try Again' }).click();
	await expect(page.getByRole('textbox', { name: 'Search' })).toBeVisible();
	await expect(failure).toHaveCount(0);
});

test('the tile view filters by its own Add Filter and groups one column at a time', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	const stamp = Date.now();
	const plan = `TILE-A-${stamp}`;
	const beam = `TILE-S-${stamp}`;

	await page.goto(`${base}/upload`);
	await uploadReady(page, 'tile-plan.pdf', pdf('Plan'), plan);
	const details = page.locator('[data-details-form]');
	await page.locator('[data-upload-input]').setInputFiles({ name: 'tile-beam.pdf', mimeType: 'application/pdf', buffer: pdf('Beam') });
	const beamRow = page.locator('[data-upload-row="tile-beam.pdf"]');
	await expect(beamRow.locator('[data-upload-status]')).toHaveAttribute('data-upload-status', 'uploaded');
	await details.locator('input[name="documentNumber"]').fill(beam);
	await chooseOption(details, 'Discipline', 'Structural');
	await saveDetails(page, beamRow);
	await beamRow.getByRole('checkbox').check();
	await page.getByRole('button', { name: 'Register (2)' }).click();
	await page.getByRole('button', { name: 'View Document Register' }).click();

	await page.getByRole('button', { name: 'Tile View' }).click();
	const tiles = page.locator('[data-tile-view]');
	await expect(tiles.locator('[data-tile]', { hasText: plan })).toBeVisible();
	await expect(tiles.locator('[data-tile]', { hasText: beam })).toBeVisible();

	await tiles.getByRole('button', { name: 'Add Filter' }).click();
	await page.getByRole('button', { name: 'Discipline', exact: true }).click();
	await page.getByRole('checkbox', { name: /Structural/ }).check();
	await page.keyboard.press('Escape');
	await expect(tiles.locator('[data-tile]', { hasText: beam })).toBeVisible();
	await expect(tiles.locator('[data-tile]', { hasText: plan })).toHaveCount(0);
	await expect(tiles.getByText('Structural', { exact: true })).toBeVisible();

	await tiles.getByRole('button', { name: 'Clear filter Discipline' }).click();
	await tiles.getByRole('button', { name: 'Group By' }).click();
	await page.getByRole('menuitem', { name: 'Discipline' }).click();
	await expect(tiles.getByRole('button', { name: /^Discipline: Structural/ })).toContainText('1 document');
	await expect(tiles.getByRole('button', { name: /^Discipline: General/ })).toBeVisible();
	// Choosing the grouped column again removes the grouping.
	await tiles.getByRole('button', { name: 'Group By' }).click();
	await page.getByRole('menuitem', { name: 'Discipline' }).click();
	await expect(tiles.getByRole('button', { name: /^Discipline: / })).toHaveCount(0);

	await tiles.getByRole('textbox', { name: 'Search' }).fill(beam.toLowerCase());
	await expect(tiles.locator('[data-tile]')).toHaveCount(1);
	await tiles.getByRole('button', { name: 'Reset' }).click();
	await expect(tiles.getByRole('textbox', { name: 'Search' })).toHaveValue('');
	await expect(tiles.locator('[data-tile]', { hasText: plan })).toBeVisible();
});

test('leaving the upload screen asks first and deletes what was not registered; after registering it does not', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	const created: string[] = [];
	page.on('request', (request) => {
		if (request.method() === 'POST' && request.url().endsWith('/api/documents/register/create')) {
			created.push((request.postDataJSON() as { documentId: string }).documentId);
		}
	});
	const exists = async (id: string) => (await page.request.get(`${baseUrl}/api/documents/${id}`)).status();

	await page.goto(`${base}/upload`);
	await uploadReady(page, 'kept.pdf', pdf('Kept'), `KEEP-${Date.now()}`);
	await page.getByRole('button', { name: 'Register (1)' }).click();
	await page.getByRole('dialog', { name: 'Documents Registered Successfully' }).getByText('Close', { exact: true }).click();
	// Registered: the sidebar leads away without a question and nothing is deleted.
	await page.getByRole('link', { name: 'Temporary Documents' }).click();
	await expect(page).toHaveURL(/\/documents\/temp/);
	expect(await exists(created[0])).toBe(200);

	await page.goto(`${base}/upload`);
	await page.locator('[data-upload-input]').setInputFiles([
		{ name: 'draft-1.pdf', mimeType: 'application/pdf', buffer: pdf('Draft one') },
		{ name: 'draft-2.pdf', mimeType: 'application/pdf', buffer: pdf('Draft two') }
	]);
	for (const name of ['draft-1.pdf', 'draft-2.pdf']) {
		await expect(page.locator(`[data-upload-row="${name}"] [data-upload-status]`)).toHaveAttribute('data-upload-status', 'uploaded');
	}
	const drafts = created.slice(1);
	expect(drafts).toHaveLength(2);

	await page.getByRole('link', { name: 'Temporary Documents' }).click();
	const ask = page.getByRole('alertdialog', { name: 'Discard unsaved changes?' });
	await expect(ask).toContainText('You have unsaved changes in your document upload. Are you sure you want to leave? Your changes will be lost.');
	await ask.getByRole('button', { name: 'Cancel' }).click();
	await expect(page).toHaveURL(/\/documents\/upload/);
	for (const id of drafts) expect(await exists(id)).toBe(200);

	await page.getByRole('link', { name: 'Temporary Documents' }).click();
	await ask.getByRole('button', { name: 'Leave Page' }).click();
	await expect(page).toHaveURL(/\/documents\/temp/);
	for (const id of drafts) await expect.poll(() => exists(id)).toBe(404);
});

test('a new revision from the detail screen keeps the number and shows in its revisions, also in the narrow overlay', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	const number = `REV-${Date.now()}`;

	await page.goto(`${base}/upload`);
	await uploadReady(page, 'level-1.pdf', pdf('Level one'), number);
	await page.getByRole('button', { name: 'Register (1)' }).click();
	await page.getByRole('button', { name: 'View Document Register' }).click();
	const entry = page.getByRole('row').filter({ has: page.getByRole('button', { name: number, exact: true }) });
	await chooseFromRowMenu(entry, 'Properties');
	await expect(page.getByRole('heading', { name: new RegExp(number) })).toBeVisible();

	await page.getByRole('navigation', { name: 'Revisions' }).getByRole('button', { name: 'Upload New Revision' }).click();
	const dialog = page.getByRole('dialog', { name: 'Upload New Revision' });
	await expect(dialog).toContainText(`Upload a new revision for document "${number}".`);
	await expect(dialog.getByRole('button', { name: 'Proceed to Upload' })).toBeDisabled();
	await dialog.locator('[data-revision-file]').setInputFiles({ name: 'level-1-b.pdf', mimeType: 'application/pdf', buffer: pdf('Level one B') });
	await expect(dialog).toContainText('Selected: level-1-b.pdf (0.00 MB)');
	await dialog.getByRole('button', { name: 'Proceed to Upload' }).click();

	// The file itself crosses to the upload screen; its metadata comes prefilled.
	await expect(page).toHaveURL(/\/documents\/upload\?mode=revision/);
	await expect(page.getByText('New revision file uploaded with prefilled data')).toBeVisible();
	const details = page.locator('[data-details-form]');
	await expect(details.locator('input[name="documentNumber"]')).toHaveValue(number);
	await details.locator('input[name="revision"]').fill('2');
	const row = page.locator('[data-upload-row="level-1-b.pdf"]');
	await saveDetails(page, row);
	await row.getByRole('checkbox').check();
	await page.getByRole('button', { name: 'Register (1)' }).click();
	await page.getByRole('button', { name: 'View Document Register' }).click();

	await expect(entry).toHaveCount(1);
	await expect(entry.getByRole('cell', { name: '2', exact: true })).toBeVisible();
	await chooseFromRowMenu(entry, 'Properties');
	const cards = page.getByRole('navigation', { name: 'Revisions' }).locator('[data-revision-card]');
	await expect(cards).toHaveCount(2);

	// Under 768 pixels the column becomes an overlay that Escape closes.
	await page.setViewportSize({ width: 700, height: 900 });
	await expect(page.locator('[data-revision-card]')).toHaveCount(0);
	await page.getByRole('button', { name: 'View Revisions' }).click();
	const overlay = page.locator('[data-revisions-overlay]');
	await expect(overlay.locator('[data-revision-card]')).toHaveCount(2);
	await page.keyboard.press('Escape');
	await expect(overlay).toHaveCount(0);
	await page.getByRole('button', { name: 'View Revisions' }).click();
	await overlay.locator('[data-revision-card]', { hasText: 'Rev. 1' }).click();
	await expect(overlay).toHaveCount(0);
});

test('numbers typed in the grid save with Ctrl+Enter, and Bulk Edit from the register updates every selected document', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	const stamp = Date.now();
	const numbers = [`GRID-1-${stamp}`, `GRID-2-${stamp}`];
	const files = ['grid-1.pdf', 'grid-2.pdf'];

	await page.goto(`${base}/upload`);
	// The first file settles the setup card the same way as the other tests.
	await uploadReady(page, 'grid-0.pdf', pdf('Grid zero'), `GRID-0-${stamp}`);
	await page.getByRole('checkbox', { name: 'Select grid-0.pdf' }).uncheck();
	await page.locator('[data-upload-input]').setInputFiles(files.map((name) => ({ name, mimeType: 'application/pdf', buffer: pdf(name) })));
	for (const name of files) {
		await expect(page.locator(`[data-upload-row="${name}"] [data-upload-status]`)).toHaveAttribute('data-upload-status', 'uploaded');
	}

	await page.getByRole('button', { name: 'Grid View' }).click();
	const grid = page.locator('[data-grid-view]');
	for (const [index, name] of files.entries()) {
		const row = grid.locator(`[data-grid-row="${name}"]`);
		await row.getByRole('textbox', { name: 'Document Number' }).fill(numbers[index]);
		await row.getByRole('checkbox').check();
	}
	// The grid's option cells draw the entries' level badges too.
	const first = grid.locator(`[data-grid-row="${files[0]}"]`);
	await chooseOption(first, 'Discipline', 'Structural');
	await expect(first.getByRole('combobox', { name: 'Discipline', exact: true }).locator('[data-level-badge]')).toHaveText(/^(Org|Project)$/);
	await expect(grid.getByRole('button', { name: 'Save Changes (2)' })).toBeEnabled();
	await page.keyboard.press('Control+Enter');
	for (const name of files) {
		await expect(grid.locator(`[data-grid-row="${name}"] [data-upload-status]`)).toHaveText('Ready');
	}
	await page.getByRole('button', { name: 'Register (2)' }).click();
	await page.getByRole('button', { name: 'View Document Register' }).click();
	// grid-0 was left out of the registration and is still on the page: leaving discards it.
	await page.getByRole('alertdialog', { name: 'Discard unsaved changes?' }).getByRole('button', { name: 'Leave Page' }).click();

	for (const number of numbers) {
		await page.getByRole('row').filter({ has: page.getByRole('button', { name: number, exact: true }) }).getByRole('checkbox').check();
	}
	await page.getByRole('toolbar', { name: 'Selected rows' }).getByRole('button', { name: 'Bulk Edit' }).click();
	await expect(page).toHaveURL(/\/documents\/upload\?mode=edit/);
	await expect(page.getByText('Loaded 2 documents for editing')).toBeVisible();
	await expect(page.getByText('Files: 2 (2 selected)')).toBeVisible();

	await page.getByRole('toolbar', { name: 'Upload actions' }).getByRole('button', { name: 'Bulk Edit' }).click();
	const dialog = page.getByRole('dialog', { name: 'Bulk Edit Documents' });
	await dialog.getByLabel('Notes').fill('Issued for coordination');
	await dialog.getByRole('button', { name: 'Update 2 Documents' }).click();
	await expect(page.getByText('Documents updated successfully')).toBeVisible();

	const register = await (await page.request.get(`${baseUrl}/api/project/${project.organisationId}/${project.projectId}/documents/register`)).json();
	for (const number of numbers) {
		const row = (register.documents.data as { id: string; documentNumber: string }[]).find((entry) => entry.documentNumber === number);
		const record = await (await page.request.get(`${baseUrl}/api/documents/${row?.id}`)).json();
		expect(record.data.notes).toBe('Issued for coordination');
		expect(record.data.documentNumber).toBe(number);
	}
});

test('a temporary document registered from the temporary screen moves to the register', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	const number = `PARK-${Date.now()}`;

	await page.goto(`${base}/upload`);
	await uploadReady(page, 'parked.pdf', pdf('Parked'), number);
	await page.getByRole('button', { name: 'Save in Temporary Files (1)' }).click();
	await expect(page).toHaveURL(/\/documents\/temp/);

	const entry = page.getByRole('row').filter({ has: page.getByRole('link', { name: number }) });
	await entry.getByRole('checkbox').check();
	await page.getByRole('button', { name: 'Register Document (1)' }).click();
	const dialog = page.getByRole('alertdialog');
	await expect(dialog).toContainText('This will register 1 document to the document register.');
	await dialog.getByRole('button', { name: 'Register Document', exact: true }).click();
	await expect(page.getByText('Documents registered successfully')).toBeVisible();
	await expect(page.getByRole('link', { name: number })).toHaveCount(0);

	await page.goto(`${base}/register`);
	await expect(page.getByRole('button', { name: number, exact: true })).toBeVisible();
});

test('Edit / Supersede from the row menu changes the title, discipline and revision date the register keeps', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	const number = `EDIT-${Date.now()}`;

	await page.goto(`${base}/upload`);
	await uploadReady(page, 'edit-me.pdf', pdf('Edit me'), number);
	await page.getByRole('button', { name: 'Register (1)' }).click();
	await page.getByRole('button', { name: 'View Document Register' }).click();

	const entry = page.getByRole('row').filter({ has: page.getByRole('button', { name: number, exact: true }) });
	await chooseFromRowMenu(entry, 'Edit / Supersede');
	const dialog = page.getByRole('dialog', { name: 'Edit Document' });
	await expect(dialog.locator('input[name="documentNumber"]')).toHaveValue(number);
	await dialog.locator('input[name="title"]').fill('Edited title');
	await chooseOption(dialog, 'Discipline', 'Structural');
	// The chosen entry keeps its level badge; the preset is a calendar day of the user's own calendar.
	await expect(dialog.getByRole('combobox', { name: 'Discipline', exact: true }).locator('[data-level-badge]')).toHaveText(/^(Org|Project)$/);
	await pickDatePreset(dialog, 'Revision Date', 'Tomorrow');
	// Tomorrow in the browser's calendar, which is not the test runner's.
	const day = await page.evaluate(() => {
		const tomorrow = new Date();
		tomorrow.setDate(tomorrow.getDate() + 1);
		return `${tomorrow.getFullYear()}-${String(tomorrow.getMonth() + 1).padStart(2, '0')}-${String(tomorrow.getDate()).padStart(2, '0')}`;
	});
	await expect(dialog.locator(`[data-date-picker][data-value="${day}"]`)).toBeVisible();
	await dialog.getByRole('button', { name: 'Save changes' }).click();
	await expect(dialog).toHaveCount(0);

	await expect(entry.getByRole('button', { name: 'Edited title' })).toBeVisible();
	await expect(entry).toHaveCount(1);
	await expect(page.locator('[data-group-row]', { hasText: 'Structural' })).toBeVisible();
	const register = await (await page.request.get(`${baseUrl}/api/project/${project.organisationId}/${project.projectId}/documents/register`)).json();
	const saved = (register.documents.data as { id: string; documentNumber: string }[]).find((row) => row.documentNumber === number);
	const record = await (await page.request.get(`${baseUrl}/api/documents/${saved?.id}`)).json();
	expect(String(record.data.revisionDate).slice(0, 10)).toBe(day);
});

test('opening a document: one page goes to the viewer, two pages open the preview dialog', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	const base = `${baseUrl}/${project.organisationId}/${project.projectId}/documents`;
	const single = `ONE-${Date.now()}`;
	const double = `TWO-${Date.now()}`;

	await page.goto(`${base}/upload`);
	await uploadReady(page, 'one-page.pdf', pdf('One'), single);
	await uploadReady(page, 'two-pages.pdf', pdfWithLines([['Page one'], ['Page two']]), double);
	await page.getByRole('button', { name: 'Register (2)' }).click();
	await page.getByRole('button', { name: 'View Document Register' }).click();

	await page.getByRole('button', { name: double, exact: true }).click();
	await expect(page.getByRole('dialog', { name: 'two-pages.pdf' })).toBeVisible();
	await page.keyboard.press('Escape');

	await page.getByRole('button', { name: single, exact: true }).click();
	await expect(page).toHaveURL(/\/documents\/view\?ids=[^,]+$/);
});

test('a batch whose middle file fails keeps the other two and views the last one', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	await page.goto(`${baseUrl}/${project.organisationId}/${project.projectId}/documents/upload`);
	await uploadReady(page, 'batch-0.pdf', pdf('Settles the lists'), `BATCH-${Date.now()}`);

	await page.route(/\/api\/files\/storage\?.*batch-2\.pdf/, (route) =>
		route.fulfill({ status: 500, contentType: 'application/json', body: '{"success":false,"error":"disk full"}' })
	);
	await page.locator('[data-upload-input]').setInputFiles(
		['batch-1.pdf', 'batch-2.pdf', 'batch-3.pdf'].map((name) => ({ name, mimeType: 'application/pdf', buffer: pdf(name) }))
	);
	const status = (name: string) => page.locator(`[data-upload-row="${name}"] [data-upload-status]`);
	await expect(status('batch-2.pdf')).toHaveAttribute('data-upload-status', 'error');
	await expect(page.getByText('Failed to upload batch-2.pdf')).toBeVisible();
	for (const name of ['batch-1.pdf', 'batch-3.pdf']) await expect(status(name)).toHaveAttribute('data-upload-status', 'uploaded');
	await expect(page.locator('[data-upload-row="batch-3.pdf"]').getByText('Viewing', { exact: true })).toBeVisible();
	await expect(page.locator('[data-details-form] input[readonly]').first()).toHaveValue('batch-3.pdf');
});

// Both moves start from the selection bar; a reload of the register after the action would
// cancel the move and leave the user on the register.
test('View Selected and Create Workflow take the selected documents to their screens', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	await documentSettings(page, baseUrl, project);
	const stamp = Date.now();
	const numbers = [`HAND-1-${stamp}`, `HAND-2-${stamp}`];
	const ids: string[] = [];
	for (const number of numbers) ids.push(await registeredDocument(page, baseUrl, project, number));
	const register = `${baseUrl}/${project.organisationId}/${project.projectId}/documents/register`;

	const select = async () => {
		await page.goto(register);
		// Other tests register documents in this project too: find these two wherever they sort.
		await page.getByRole('textbox', { name: 'Search' }).fill(String(stamp));
		for (const number of numbers) {
			await page.getByRole('row').filter({ has: page.getByRole('button', { name: number, exact: true }) }).getByRole('checkbox').check();
		}
		return page.getByRole('toolbar', { name: 'Selected rows' });
	};

	await (await select()).getByRole('button', { name: 'View Selected (2)' }).click();
	await expect(page).toHaveURL(new RegExp(`/documents/view\\?ids=${ids.join(',')}$`));
	// Long tab labels are shortened; the number leads each.
	await expect(page.getByRole('tablist', { name: 'Open documents' }).getByRole('tab')).toHaveText(numbers.map((number) => new RegExp(`^${number} - `)));
	await expect(page).toHaveURL(/\/documents\/view\?/);

	await (await select()).getByRole('button', { name: 'Create Workflow' }).click();
	await expect(page).toHaveURL(/\/documents\/workflows\/create$/);
	await expect(page.getByRole('heading', { name: 'Create Workflow' })).toBeVisible();
	expect(JSON.parse((await page.evaluate(() => localStorage.getItem('preselectedDocuments'))) ?? '[]')).toEqual(ids);
	await expect(page).toHaveURL(/\/documents\/workflows\/create$/);
});
