import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { addMembership } from './support/membership';
import { sidebarOutline, signInAt } from './support/session';

const DASHBOARD = 'Dashboard: Project Dashboard';

test.describe('sidebar per demo user on Riverside Tower', () => {
	const cases: [string, (lines: string[]) => void][] = [
		[
			'admin@ostrel.test',
			(lines) => {
				expect(lines[0]).toBe(DASHBOARD);
				expect(lines[1]).toContain('Directory[People, Organisations, Distribution Groups]');
				expect(lines[1]).toContain('Procurement[All Packages, Workflows, Actions]');
				expect(lines[1]).toMatch(/Contracts\[All Contracts, Budget, Workflows/);
				expect(lines[2]).toBe('Project Settings: Settings Tools Permissions');
			}
		],
		['contracts@ostrel.test', (lines) => expect(lines).toEqual([DASHBOARD, 'Project Tools: Contracts[All Contracts, Budget]'])],
		[
			'guest@ostrel.test',
			(lines) =>
				expect(lines).toEqual([DASHBOARD, 'Project Tools: Mail[Inbox, Drafts] Documents[All Documents, Temporary Documents, Workflows, Transmittals]'])
		],
		['norights@ostrel.test', (lines) => expect(lines).toEqual([DASHBOARD])]
	];

	for (const [email, check] of cases) {
		test(email, async ({ page, baseUrl }) => {
			await signInAt(page, baseUrl, email);
			const project = await projectByName(page, baseUrl, 'Riverside Tower');
			await page.goto(`${baseUrl}/${project.organisationId}/${project.projectId}`);
			await expect(page).toHaveURL(/\/dashboard$/);
			await expect(page.getByTestId('switcher')).toContainText('Riverside Tower');
			check(await sidebarOutline(page));
		});
	}
});

test('a guest opening procurement gets Access Denied', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'guest@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	await page.goto(`${baseUrl}/${project.organisationId}/${project.projectId}/procurement`);
	await expect(page.getByTestId('error-status')).toHaveText('403');
	await expect(page.getByRole('heading', { name: 'Access Denied' })).toBeVisible();
	await expect(page.getByText('Only the host organisation can access procurement features')).toBeVisible();
});

test('an unknown address shows Page Not Found', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	await page.goto(`${baseUrl}/dashboard/no-such-page`);
	await expect(page.getByTestId('error-status')).toHaveText('404');
	await expect(page.getByRole('heading', { name: 'Page Not Found' })).toBeVisible();
	await page.getByRole('link', { name: 'Go back home' }).click();
	await expect(page).toHaveURL(/\/dashboard$/);
});

test('switching the active organisation', async ({ page, backend, baseUrl }) => {
	addMembership(backend, 'contracts@ostrel.test', 'Kestrel Engineering');
	await signInAt(page, baseUrl, 'contracts@ostrel.test');
	await page.getByRole('button', { name: 'User menu' }).click();
	await page.getByRole('menuitem', { name: 'Active Organisation' }).click();
	const kestrel = page.getByRole('menuitem', { name: 'Kestrel Engineering' });
	await expect(page.getByRole('menuitem', { name: 'Harbour Constructions' }).getByLabel('Active')).toBeVisible();
	await kestrel.click();
	await expect(page).toHaveURL(/\/dashboard\/?$/);

	const layout = await (await page.request.get(`${baseUrl}/api/layout`)).json();
	expect(layout.header.userActiveOrganisation.name).toBe('Kestrel Engineering');
	await page.getByRole('button', { name: 'User menu' }).click();
	await page.getByRole('menuitem', { name: 'Active Organisation' }).click();
	await expect(kestrel.getByLabel('Active')).toBeVisible();
});

test('the frame fits an 800 × 600 window and the sidebar search opens with Ctrl+K', async ({ page, baseUrl }) => {
	await page.setViewportSize({ width: 800, height: 600 });
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	await page.goto(`${baseUrl}/${project.organisationId}/${project.projectId}/mail/create`);
	await expect(page.getByRole('button', { name: 'Tool Settings' })).toBeVisible();
	expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(800);

	await page.keyboard.press('Control+k');
	const box = page.getByPlaceholder('Search across all features...');
	await expect(box).toBeFocused();
	await box.fill('tools');
	await expect(page.getByRole('option').first()).toBeVisible();
	await page.keyboard.press('Escape');
	await expect(box).toBeHidden();
});
