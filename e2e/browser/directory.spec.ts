// The directory and permission screens against the real backend with its demo data.
import { readFileSync } from 'node:fs';
import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { DEMO_PASSWORD, sidebarOutline, signInAt } from './support/session';

const ADMIN = 'admin@ostrel.test';
const NORIGHTS = 'norights@ostrel.test';

test.describe('directory and permissions', () => {
	test('a template with documents read and upload gives the register and no contracts', async ({ page, baseUrl, browser }) => {
		await signInAt(page, baseUrl, ADMIN);
		const northgate = await projectByName(page, baseUrl, 'Northgate Depot');
		const base = `${baseUrl}/${northgate.organisationId}/${northgate.projectId}`;

		await page.goto(`${base}/permissions`);
		await expect(page.getByRole('heading', { name: 'Project Permissions', level: 1 })).toBeVisible();
		await page.getByRole('button', { name: 'Add Permission Template' }).click();
		const sheet = page.getByRole('dialog', { name: 'Add Project Template' });
		await sheet.getByLabel('Template Name').fill('Site Engineer');
		await sheet.locator('input[data-permission="can_view_documents"]').check();
		await sheet.locator('input[data-permission="can_upload_documents"]').check();
		await sheet.getByRole('button', { name: 'Create Template' }).click();
		await expect(page.getByText('Project template created successfully')).toBeVisible();
		const card = page.locator('[data-template-card="Site Engineer"]');
		await expect(card).toBeVisible();
		await expect(card.locator('[data-share]')).not.toHaveText('0% of permissions enabled');

		await page.goto(`${base}/directory/people/add`);
		await page.getByRole('textbox', { name: 'Search' }).fill('Nico');
		await page.getByRole('button', { name: 'Add Nico Norights' }).click();
		const dialog = page.getByRole('dialog', { name: 'Select Permission Template' });
		await dialog.getByLabel('Permission Template').selectOption({ label: 'Site Engineer' });
		await dialog.getByRole('button', { name: 'Add to Project' }).click();
		await expect(page.getByText('User added to project successfully')).toBeVisible();
		await expect(page.getByRole('button', { name: 'Already in project' })).toBeVisible();

		await page.goto(`${base}/directory/people`);
		const row = page.getByRole('row').filter({ hasText: NORIGHTS });
		await expect(row).toContainText('Site Engineer');

		const other = await browser.newContext();
		const norights = await other.newPage();
		await signInAt(norights, baseUrl, NORIGHTS);
		await norights.goto(`${base}/documents/register`);
		await expect(norights.getByRole('heading', { name: 'Documents Register' })).toBeVisible();
		const outline = (await sidebarOutline(norights)).join('\n');
		expect(outline).toContain('Documents');
		expect(outline).not.toContain('Contracts');
		await other.close();
	});

	test('an account made for a new person in the guest organisation gets a welcome mail and signs in', async ({ page, baseUrl, backend, browser }) => {
		await signInAt(page, baseUrl, ADMIN);
		const riverside = await projectByName(page, baseUrl, 'Riverside Tower');
		const people = `${baseUrl}/${riverside.organisationId}/${riverside.projectId}/directory/people`;
		const email = `newcomer-${Date.now()}@ostrel.test`;

		await page.goto(people);
		await page.getByRole('button', { name: 'Create Account' }).click();
		const dialog = page.getByRole('dialog', { name: 'Create Account & Add to Project' });
		// The guest organisation admits new members only with its own approval: its choice says so.
		const kestrel = dialog.locator('#create-account-organisation option', { hasText: 'Kestrel Engineering' });
		await expect(kestrel).toHaveText('Kestrel Engineering (Requires Approval)');
		await dialog.getByLabel('Organisation *').selectOption((await kestrel.getAttribute('value'))!);
		await expect(dialog.getByText('User will have immediate project access, but organisation membership requires admin approval')).toBeVisible();
		await dialog.getByLabel('Email Address *').fill(email);
		await expect(dialog.getByText('New person - please provide details')).toBeVisible();
		await dialog.getByLabel('First Name *').fill('Nadia');
		await dialog.getByLabel('Last Name').fill('Newcomer');
		await dialog.getByLabel('Permission template *').selectOption({ label: 'Document Contributor' });
		await dialog.getByRole('button', { name: 'Create & Add' }).click();
		await expect(dialog).toBeHidden();
		await expect(page.getByText(`Account created for ${email} and added to the project`)).toBeVisible();
		await expect(page).not.toHaveURL(/success=/);

		const mails = await backend.mailbox(email);
		const welcome = mails.find((mail) => mail.subject === 'Welcome to Ostrel');
		expect(welcome).toBeDefined();
		const link = /https?:\/\/\S+\/auth\/reset-password\?token=\S+/.exec(welcome!.text)?.[0];
		expect(link).toBeDefined();

		const other = await browser.newContext();
		const newcomer = await other.newPage();
		await newcomer.goto(new URL(new URL(link!).pathname + new URL(link!).search, baseUrl).toString());
		await newcomer.getByLabel('New Password').fill(DEMO_PASSWORD);
		await newcomer.getByLabel('Confirm Password').fill(DEMO_PASSWORD);
		await newcomer.getByRole('button', { name: 'Reset Password' }).click();
		// Setting the password signs the person in.
		await expect(newcomer).toHaveURL(/\/dashboard/);
		await expect(newcomer.getByRole('button', { name: 'User menu' })).toContainText('Nadia Newcomer');
		await other.close();

		await page.goto(people);
		await page.getByRole('textbox', { name: 'Search' }).fill('Nadia');
		const row = page.getByRole('row').filter({ hasText: email });
		await expect(row).toContainText('Nadia Newcomer');
		await expect(row).toContainText('Kestrel Engineering');
		await row.getByText('Nadia Newcomer').click();
		const sheet = page.getByRole('dialog', { name: 'User Details' });
		await expect(sheet).toContainText(email);
		await expect(sheet).toContainText('Document Contributor');
	});

	test('the CSV export holds the filtered directory', async ({ page, baseUrl }) => {
		await signInAt(page, baseUrl, ADMIN);
		const riverside = await projectByName(page, baseUrl, 'Riverside Tower');
		await page.goto(`${baseUrl}/${riverside.organisationId}/${riverside.projectId}/directory/people`);
		await expect(page.getByRole('row').filter({ hasText: 'guest@ostrel.test' })).toBeVisible();
		await page.getByRole('textbox', { name: 'Search' }).fill('gina');
		await expect(page.getByRole('row').filter({ hasText: ADMIN })).toHaveCount(0);

		const download = page.waitForEvent('download');
		await page.getByRole('button', { name: 'Export' }).click();
		await page.getByRole('menuitem', { name: 'CSV' }).click();
		const file = await download;
		const lines = readFileSync((await file.path())!, 'utf8').split('\n');
		expect(lines[0].split(',')).toEqual(expect.arrayContaining(['name', 'organisation', 'permissionTemplate', 'dateCreated']));
		expect(lines).toHaveLength(2);
		expect(lines[1]).toContain('"Gina Guest"');
		expect(lines[1]).toContain('"Document Contributor"');
	});

	test("the sidebar's add-person shortcut adds a new person to the organisation with a template", async ({ page, baseUrl, backend }) => {
		await signInAt(page, baseUrl, ADMIN);
		const { organisationId } = await projectByName(page, baseUrl, 'Riverside Tower');
		const email = `sidebar-${Date.now()}@ostrel.test`;
		await page.goto(`${baseUrl}/${organisationId}/directory`);
		await expect(page.getByRole('heading', { name: 'Organisation Directory', level: 1 })).toBeVisible();

		await page.getByRole('navigation', { name: 'Sidebar' }).getByRole('button', { name: 'Add Person to Organisation' }).click();
		const dialog = page.getByRole('dialog', { name: 'Add Person to Organisation' });
		await dialog.getByLabel('Email Address *').fill(email);
		await expect(dialog.getByText('New person - please provide details')).toBeVisible();
		await dialog.getByLabel('First Name').fill('Sid');
		await dialog.getByLabel('Last Name').fill('Bar');
		// The organisation's own templates are offered, read by the dialog itself.
		await dialog.getByLabel('Permission template').selectOption({ label: 'Member' });
		await dialog.getByRole('button', { name: 'Add Person' }).click();
		await expect(dialog).toBeHidden();
		await expect(page.getByText(`Account created for ${email} and added to Harbour Constructions`)).toBeVisible();
		const row = page.getByRole('row').filter({ hasText: email });
		await expect(row).toContainText('Sid Bar');
		await expect(row).toContainText('Member');
		expect((await backend.mailbox(email)).some((mail) => mail.subject === 'Welcome to Ostrel')).toBe(true);
	});

	test('a membership placed from outside waits for the organisation, which approves one and rejects another', async ({ page, baseUrl, browser }) => {
		await signInAt(page, baseUrl, ADMIN);
		const riverside = await projectByName(page, baseUrl, 'Riverside Tower');
		const directory = await page.request.get(`${baseUrl}/api/project/${riverside.organisationId}/${riverside.projectId}/directory/people`);
		const body = (await directory.json()) as { directory: { projectPermissionTemplates: { id: string; name: string }[]; organisations: { id: string; name: string }[] } };
		const template = body.directory.projectPermissionTemplates.find((t) => t.name === 'Document Contributor')!.id;
		const kestrel = body.directory.organisations.find((o) => o.name === 'Kestrel Engineering')!.id;
		const stamp = Date.now();
		const [approved, rejected] = [`approve-${stamp}@ostrel.test`, `reject-${stamp}@ostrel.test`];
		for (const [email, firstName] of [[approved, 'Avery'], [rejected, 'Rory']]) {
			const made = await page.request.post(`${baseUrl}/api/directory/${riverside.projectId}/users/create-and-add`, {
				data: { email, firstName, lastName: 'Placed', jobTitle: '', organisationId: kestrel, projectPermissionTemplateId: template }
			});
			expect(made.ok()).toBe(true);
		}

		const context = await browser.newContext();
		const guest = await context.newPage();
		await signInAt(guest, baseUrl, 'guest@ostrel.test');
		await guest.goto(`${baseUrl}/${kestrel}/directory`);
		const row = (email: string) => guest.getByRole('row').filter({ hasText: email });
		await expect(row(approved)).toContainText('Pending Org Approval');
		await expect(row(rejected)).toContainText('Pending Org Approval');

		await row(approved).getByRole('button', { name: 'Open menu' }).click();
		await guest.getByRole('menuitem', { name: 'Approve Membership' }).click();
		await expect(guest.getByText('Avery Placed is now a member of this organisation')).toBeVisible();
		await expect(row(approved)).not.toContainText('Pending Org Approval');

		await row(rejected).getByRole('button', { name: 'Open menu' }).click();
		await guest.getByRole('menuitem', { name: 'Reject Membership' }).click();
		await guest.getByRole('alertdialog').getByRole('button', { name: 'Reject Membership' }).click();
		await expect(guest.getByText('Membership of Rory Placed rejected')).toBeVisible();
		await expect(row(rejected)).toHaveCount(0);
		// An approved member's menu offers no decision any more.
		await row(approved).getByRole('button', { name: 'Open menu' }).click();
		await expect(guest.getByRole('menuitem', { name: 'Copy user ID' })).toBeVisible();
		await expect(guest.getByRole('menuitem', { name: 'Approve Membership' })).toHaveCount(0);
		await context.close();

		// The rejected person left the project the membership brought them into.
		await page.goto(`${baseUrl}/${riverside.organisationId}/${riverside.projectId}/directory/people`);
		await expect(page.getByRole('row').filter({ hasText: approved })).toBeVisible();
		await expect(page.getByRole('row').filter({ hasText: rejected })).toHaveCount(0);
	});
});
