import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import type { Server } from 'node:http';
import { fileURLToPath } from 'node:url';
import { expect, test, type Page } from '@playwright/test';
// @ts-expect-error plain JavaScript module shared with the benchmark
import { serve } from '../../bench/data-table/harness/serve.mjs';

// The data table's own test page with 10,000 generated register rows; it is built outside
// the client, so it never reaches the production build.
const harness = fileURLToPath(new URL('../../bench/data-table/harness/build.mjs', import.meta.url));
const REGISTER = '/org/project/documents/register';

let server: Server;
let base: string;

// One worker, in order: the page is built once per worker into one folder.
test.describe.configure({ mode: 'default' });

test.beforeAll(async () => {
	test.setTimeout(180_000);
	const out = execFileSync('node', [harness], { encoding: 'utf8' }).trim().split('\n').pop()!;
	({ server, url: base } = await serve(out));
});

test.afterAll(() => server?.close());

const footer = (page: Page) => page.getByText(/row\(s\) selected\./);
const pageLabel = (page: Page) => page.getByText(/^Page \d+ of \d+$/);
const bodyRows = (page: Page) => page.locator('tbody tr');

async function chooseFilterValue(page: Page, column: string, value: string) {
	await page.getByRole('button', { name: 'Add Filter' }).click();
	await page.getByRole('list', { name: 'Filterable columns' }).getByRole('button', { name: column, exact: true }).click();
	await page.getByRole('checkbox', { name: new RegExp(`^${value}\\b`) }).check();
	await page.keyboard.press('Escape');
}

test('search, filter, group, page and export, then the address restores the view', async ({ page }) => {
	await page.goto(base + REGISTER);
	await expect(footer(page)).toHaveText('0 of 10000 row(s) selected.');
	// Grouped by discipline, every group open, sorted by number.
	await expect(page.getByRole('button', { name: 'Collapse group Architectural' })).toBeVisible();
	await expect(bodyRows(page).nth(1)).toContainText('DOC-000001');

	// "Roof" names every tenth row; the search filters at once, the address follows 300 ms later.
	await page.getByRole('textbox', { name: 'Search' }).fill('roof');
	await expect(footer(page)).toHaveText('0 of 1000 row(s) selected.');
	await expect(page).toHaveURL(/search=roof/);

	// Of those, rows of type "Report" are every twentieth: 500.
	await chooseFilterValue(page, 'Type', 'Report');
	await expect(footer(page)).toHaveText('0 of 500 row(s) selected.');
	await expect(page.getByText('Type:')).toBeVisible();
	await expect(page).toHaveURL(/filter_type=Report/);

	// Ten a page, then the second page: 500 rows and 8 group rows make 51 pages.
	await page.getByLabel('Rows per page').selectOption('10');
	await page.getByRole('button', { name: 'Go to next page' }).click();
	await expect(pageLabel(page)).toHaveText('Page 2 of 51');
	// The second page starts inside the first group: its heading comes again on top.
	await expect(bodyRows(page)).toHaveCount(11);
	await expect(bodyRows(page).first()).toHaveAttribute('data-group-row', /.*/);
	await expect(page).toHaveURL(/page=2&size=10/);

	// The CSV holds the matching rows of every page, not only the shown ten.
	const download = page.waitForEvent('download');
	await page.getByRole('button', { name: 'Export' }).click();
	await page.getByRole('menuitem', { name: 'CSV' }).click();
	const file = await download;
	expect(file.suggestedFilename()).toBe('table-export.csv');
	const lines = readFileSync((await file.path())!, 'utf8').split('\n');
	expect(lines[0]).toBe(
		'documentNumber,documentName,fileName,revision,status,discipline,type,author,organisation,dateModified,revisionDate,dateCreated,size,projectId'
	);
	expect(lines).toHaveLength(501);
	expect(lines.slice(1).every((line) => /^"DOC-\d{6}","Roof plan \d{6}",.*,"Report",/.test(line))).toBe(true);
	expect(lines[1]).toContain('"{""name"":""Ben Ortiz"",""email"":""ben.ortiz@example.test""}"');

	await page.reload();
	await expect(page.getByRole('textbox', { name: 'Search' })).toHaveValue('roof');
	await expect(page.getByText('Type:')).toBeVisible();
	await expect(footer(page)).toHaveText('0 of 500 row(s) selected.');
	await expect(page.getByLabel('Rows per page')).toHaveValue('10');
	await expect(pageLabel(page)).toHaveText('Page 2 of 51');

	// Reset clears it all, the address included.
	await page.getByRole('button', { name: 'Reset' }).click();
	await expect(footer(page)).toHaveText('0 of 10000 row(s) selected.');
	await expect(page).toHaveURL(base + REGISTER);
	await expect(page.getByRole('button', { name: 'Reset' })).toHaveCount(0);
});

test('grouping, group selection and a confirmed bulk action', async ({ page }) => {
	await page.goto(`${base}${REGISTER}?search=plan%2000001`);
	// Numbers 000010–000019 match.
	await expect(footer(page)).toHaveText('0 of 10 row(s) selected.');

	// Fire holds DOC-000010 and DOC-000018.
	const group = page.locator('tr[data-group-row]').filter({ hasText: 'Fire' });
	await expect(group).toContainText('(2)');
	const box = group.getByRole('checkbox', { name: 'Select group' });
	const mixed = () => box.evaluate((input: HTMLInputElement) => input.indeterminate);
	await bodyRows(page).filter({ hasText: 'DOC-000010' }).getByRole('checkbox', { name: 'Select row' }).check();
	await expect.poll(mixed).toBe(true);
	await expect(box).not.toBeChecked();
	await box.click();
	await expect.poll(mixed).toBe(false);
	await expect(box).toBeChecked();
	const groupSize = Number((await group.textContent())!.match(/\((\d+)\)/)![1]);
	await expect(footer(page)).toHaveText(`${groupSize} of 10 row(s) selected.`);

	const bar = page.getByRole('toolbar', { name: 'Selected rows' });
	await expect(bar.getByRole('button', { name: `View Selected (${groupSize})` })).toBeVisible();
	await bar.getByRole('button', { name: 'Delete' }).click();
	const dialog = page.getByRole('alertdialog');
	await expect(dialog).toContainText('Are you absolutely sure?');
	await expect(dialog).toContainText(`This action will permanently delete ${groupSize} documents. This cannot be undone.`);
	await dialog.getByRole('button', { name: 'Delete' }).click();
	await expect(page.getByTestId('log')).toContainText('reloads: 1; actions: delete:doc-');
	await expect(footer(page)).toHaveText('0 of 10 row(s) selected.');
	await expect(bar).toHaveCount(0);

	// Without grouping the discipline column comes back and there are no group rows.
	await page.getByRole('button', { name: 'Group By' }).click();
	await page.getByRole('menuitemcheckbox', { name: 'Discipline' }).click();
	await page.keyboard.press('Escape');
	await expect(page.locator('tr[data-group-row]')).toHaveCount(0);
	await expect(page.getByRole('columnheader', { name: 'Discipline' })).toBeVisible();
	await expect(bodyRows(page)).toHaveCount(10);
});

test('sorting, row clicks and older revisions', async ({ page }) => {
	await page.goto(`${base}${REGISTER}?search=plan%2000001`);
	const number = page.getByRole('columnheader', { name: 'Document Number' });
	await expect(number).toHaveAttribute('aria-sort', 'ascending');
	await number.getByRole('button').click();
	await expect(number).toHaveAttribute('aria-sort', 'descending');
	await expect(bodyRows(page).nth(1)).toContainText('DOC-0000');

	await bodyRows(page).filter({ hasText: 'DOC-000014' }).getByText('Facade plan 000014').click();
	await expect(page.getByTestId('log')).toContainText('clicked: doc-000014');
	// Row index 3 of every ten is an older revision, shown muted.
	await expect(bodyRows(page).filter({ hasText: 'DOC-000014' })).toHaveAttribute('data-older-revision', 'true');
	await expect(bodyRows(page).filter({ hasText: 'DOC-000013' })).not.toHaveAttribute('data-older-revision');
});

test('keyboard alone can filter by a value, and the toolbar fits at 800 × 600', async ({ page }) => {
	await page.setViewportSize({ width: 800, height: 600 });
	await page.goto(base + REGISTER);
	await page.getByRole('button', { name: 'Add Filter' }).focus();
	await page.keyboard.press('Enter');
	await page.keyboard.type('stat');
	await page.keyboard.press('Tab');
	await expect(
		page.getByRole('list', { name: 'Filterable columns' }).getByRole('button', { name: 'Status', exact: true })
	).toBeFocused();
	await page.keyboard.press('Enter');
	await page.keyboard.press('Tab');
	await page.keyboard.press('Tab');
	await expect(page.getByRole('checkbox', { name: /^Approved/ })).toBeFocused();
	await page.keyboard.press('Space');
	await expect(footer(page)).toHaveText('0 of 2000 row(s) selected.');
	await page.keyboard.press('Escape');

	for (const name of ['Add Filter', 'Group By', 'Export', 'Columns', 'Next page', 'Go to last page']) {
		const box = (await page.getByRole('button', { name, exact: true }).boundingBox())!;
		expect(box.x + box.width, name).toBeLessThanOrEqual(800);
	}
	expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(800);
});

// Shared class lists are extended per control; a size or padding set twice is settled by the
// style sheet's order, which once squeezed the pager's icons to a few pixels' width.
test('icon buttons show their icons whole, and header filter boxes are compact', async ({ page }) => {
	await page.goto(base + REGISTER);
	await page.getByRole('button', { name: 'Add Filter' }).click();
	await page.getByRole('list', { name: 'Filterable columns' }).getByRole('button', { name: 'Status', exact: true }).click();
	const icons = ['Back to columns', 'Previous page', 'Next page', 'Go to first page', 'Go to last page'];
	for (const name of icons) {
		const size = await page
			.getByRole('button', { name, exact: true })
			.locator('svg')
			.evaluate((svg) => [svg.getBoundingClientRect().width, svg.getBoundingClientRect().height]);
		expect(size, name).toEqual([16, 16]);
	}
	const filterBox = (await page.getByRole('searchbox', { name: 'Filter Document Number' }).boundingBox())!;
	expect(filterBox.height).toBe(28);
});

test('PDF export holds the visible columns of the filtered rows', async ({ page }) => {
	await page.goto(`${base}${REGISTER}?search=plan%2000001`);
	await expect(footer(page)).toHaveText('0 of 10 row(s) selected.');
	await page.getByRole('button', { name: 'Columns' }).click();
	await page.getByRole('menuitemcheckbox', { name: 'File Name' }).click();
	await page.keyboard.press('Escape');
	await expect(page.getByRole('columnheader', { name: 'File Name' })).toHaveCount(0);

	const download = page.waitForEvent('download');
	await page.getByRole('button', { name: 'Export' }).click();
	await page.getByRole('menuitem', { name: 'PDF' }).click();
	const file = await download;
	expect(file.suggestedFilename()).toBe('table-export.pdf');
	const pdf = readFileSync((await file.path())!, 'latin1');
	expect(pdf.startsWith('%PDF-')).toBe(true);
	// The writer leaves text uncompressed: every shown string is a "(…) Tj", and narrow
	// columns break a header over lines, so the strings are read joined.
	const text = [...pdf.matchAll(/\(([^()]*)\) Tj/g)].map((match) => match[1]).join('');
	expect(text).toContain('documentNumberdocumentNamerevisionstatus');
	expect(text).not.toContain('fileName');
	const numbers = [...text.matchAll(/DOC-\d{6}/g)].map((match) => match[0]).sort();
	expect(numbers).toEqual(Array.from({ length: 10 }, (_, i) => `DOC-0000${10 + i}`));
});
