import type { Browser, Page } from '@playwright/test';
import type { Backend } from '../lib/backend';
import { expect, test } from './support/backend-fixture';
import { searchAndChoose } from './support/controls';
import { projectByName } from './support/demo';
import { finishOnboarding, nameAndSkipDetails, nameOrganisation, signUp } from './support/onboarding';
import { signInAt } from './support/session';

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

async function newUser(browser: Browser, backend: Backend, baseUrl: string, tag: string, names: [string, string]): Promise<Page> {
	const page = await (await browser.newContext({ locale: 'en-AU', timezoneId: 'Australia/Sydney' })).newPage();
	await signUp(page, backend, baseUrl, `${tag}-${Date.now()}@ostrel.test`);
	await nameAndSkipDetails(page, ...names);
	return page;
}

async function startCreating(page: Page): Promise<void> {
	await page.getByRole('button', { name: 'Create an organisation' }).click();
	await expect(page).toHaveURL(/\/add-org\?/);
}

test.describe('organisations', () => {
	test('a new user creates a guest organisation in onboarding, going back never creates twice', async ({ browser, backend, baseUrl }) => {
		const page = await newUser(browser, backend, baseUrl, 'guest', ['Gina', 'Guest']);
		const name = `Gina Glazing ${Date.now()}`;
		await startCreating(page);
		await expect(page.getByTestId('wizard-header')).toHaveText('Create Organisation | Step 1 of 5');
		await nameOrganisation(page, name, 'Guest');
		await expect(page.getByText('Organisation created successfully')).toBeVisible();
		await expect(page.getByRole('heading', { name: `Details for ${name}` })).toBeVisible();

		// Back to the name step and on again: the wizard moves on without a second creation.
		await page.getByRole('list', { name: 'Organisation steps' }).getByRole('button', { name: 'Name' }).click();
		await expect(page.getByLabel('Organisation name')).toBeDisabled();
		await page.getByRole('button', { name: 'Continue' }).click();
		await expect(page.getByRole('heading', { name: `Details for ${name}` })).toBeVisible();
		await expect(page.getByRole('alertdialog')).toHaveCount(0);

		await searchAndChoose(page.locator('body'), 'Primary Discipline', 'archi', 'Architect');
		await expect(page.getByRole('button', { name: 'Primary Discipline' })).toHaveText('Architect');
		await page.getByLabel('Mail Reference Prefix').fill('gg');
		await expect(page.getByText('Short prefix for mail references (e.g. GG-RFI-001)')).toBeVisible();
		await page.getByRole('button', { name: 'Continue' }).click();
		await expect(page.getByTestId('wizard-header')).toHaveText('Create Organisation | Step 3 of 5');
		await page.getByLabel('City').fill('Fremantle');
		await page.getByLabel('Country').fill('Australia');
		await page.getByRole('button', { name: 'Continue' }).click();
		const continueButton = page.getByRole('button', { name: 'Continue' });
		await expect(continueButton).toBeDisabled();
		await page.getByRole('button', { name: /^Create with Defaults/ }).click();
		await continueButton.click();
		await expect(page.getByText('Tool defaults created successfully')).toBeVisible();
		await expect(page.getByText('Your organisation is ready. Start creating projects and inviting team members.')).toBeVisible();
		await page.getByRole('button', { name: 'Finish' }).click();

		await expect(page).toHaveURL(/\/onboarding\?step=organisation$/);
		await finishOnboarding(page);
		// Exactly one organisation of that name exists, and the user's dashboard is its.
		const search = await page.request.get(`${baseUrl}/api/organisations/search?name=${encodeURIComponent(name)}&includeUserOrgs=true`);
		const found = ((await search.json()) as { organisations: { id: string; userIsMember: boolean }[] }).organisations;
		expect(found).toHaveLength(1);
		expect(found[0].userIsMember).toBe(true);
		await page.goto(`${baseUrl}/${found[0].id}/settings`);
		await expect(page.getByLabel('Organisation name')).toHaveValue(name);
		await expect(page.getByTestId('mail-prefix')).toHaveText('GG');
		await expect(page.getByLabel('Office name')).toHaveValue('Main Office');
		await expect(page.getByLabel('City')).toHaveValue('Fremantle');
		await page.goto(`${baseUrl}/${found[0].id}`);
		await expect(page).toHaveURL(new RegExp(`/${found[0].id}/dashboard$`));
	});

	test('a host pays by card and creates a project; a third user joins once approved', async ({ browser, backend, baseUrl }) => {
		test.setTimeout(240_000);
		const host = await newUser(browser, backend, baseUrl, 'host', ['Hana', 'Host']);
		const organisation = `Hana Builds ${Date.now()}`;
		await startCreating(host);
		await nameOrganisation(host, organisation, 'Host');
		await expect(host.getByTestId('wizard-header')).toHaveText('Create Organisation | Step 2 of 6');
		await host.getByRole('button', { name: 'Continue' }).click();
		await expect(host.getByText('$200/mo', { exact: true })).toBeVisible();

		const pay = host.getByRole('button', { name: 'Create & Subscribe' });
		await expect(pay).toBeDisabled();
		await host.getByLabel('Card number').fill('4000 0000 0000 0002');
		await host.getByLabel('Expiry').fill('12 / 34');
		await host.getByLabel('CVC').fill('123');
		await expect(pay).toBeEnabled();
		await pay.click();
		await expect(host.getByRole('alert').filter({ hasText: 'Your card was declined.' })).toBeVisible();
		await expect(host.getByTestId('wizard-header')).toHaveText('Create Organisation | Step 3 of 6');

		await host.getByLabel('Card number').fill('4242424242424242');
		await pay.click();
		await expect(host.getByText('Organisation created successfully')).toBeVisible();
		await expect(host.getByTestId('wizard-header')).toHaveText('Create Organisation | Step 5 of 6');
		await host.getByRole('button', { name: /^Create with Defaults/ }).click();
		await host.getByRole('button', { name: 'Continue' }).click();
		await expect(host.getByText('Tool defaults created successfully')).toBeVisible();
		await expect(host.getByText('Your Host organisation is ready. Start creating projects and inviting team members.')).toBeVisible();
		await host.getByRole('button', { name: 'Finish' }).click();
		await finishOnboarding(host);

		// A project in the new organisation, with its details and a cropped logo.
		await host.goto(`${baseUrl}/add-project`);
		const projectName = `Quay Apartments ${Date.now()}`;
		await host.getByLabel('Project name').fill(projectName);
		await host.getByRole('button', { name: 'Create' }).click();
		await expect(host.getByText('Project created successfully')).toBeVisible();
		await host.getByLabel('Project code').fill('QA-1');
		await host.getByRole('button', { name: 'Continue' }).click();
		await host.getByRole('button', { name: /^Activate All Templates/ }).click();
		await host.getByRole('button', { name: 'Continue' }).click();
		await expect(host.getByText('Templates activated successfully')).toBeVisible();
		await host.getByRole('button', { name: 'Go to Project' }).click();
		await expect(host).toHaveURL(/\/[^/]+\/[^/]+\/dashboard$/);
		const [, organisationId, projectId] = new URL(host.url()).pathname.split('/');

		await host.goto(`${baseUrl}/${organisationId}/${projectId}/settings`);
		await expect(host.getByRole('heading', { name: 'Project Configuration' })).toBeVisible();
		await expect(host.getByLabel('Project code')).toHaveValue('QA-1');
		await host.getByLabel('Start date').fill('2027-03-01');
		await host.getByLabel('End date').fill('2027-02-28');
		await expect(host.getByText('End date cannot be before start date')).toBeVisible();
		await host.getByLabel('End date').fill('2027-03-01');
		await host.getByLabel('Description').fill('Twelve storeys by the harbour');
		await host.getByRole('button', { name: 'Save Project Information' }).click();
		await expect(host.getByText('Project information updated successfully')).toBeVisible();
		await host.getByLabel('Choose Project Logo').setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: PNG });
		await host.getByRole('button', { name: 'Crop & Upload' }).click();
		await expect(host.getByText('Logo uploaded successfully')).toBeVisible();
		await expect(host.getByTestId('logo-image')).toHaveAttribute('src', /\?t=\d+$/);
		await host.reload();
		await expect(host.getByLabel('Description')).toHaveValue('Twelve storeys by the harbour');
		await expect(host.getByLabel('End date')).toHaveValue('2027-03-01');

		// A third user asks to join from onboarding.
		const joiner = await newUser(browser, backend, baseUrl, 'joiner', ['Jo', 'Joiner']);
		await joiner.getByRole('button', { name: 'Join an organisation' }).click();
		const dialog = joiner.getByRole('dialog', { name: 'Join Organisation' });
		await dialog.getByLabel('Organisation name').fill(organisation);
		await dialog.getByLabel('Organisation name').press('Enter');
		await dialog.getByRole('button', { name: 'Join', exact: true }).click();
		await dialog.getByLabel('Message (optional)').fill('Site supervisor on the quay job');
		await dialog.getByRole('button', { name: 'Send Request' }).click();
		await expect(joiner.getByText(`Join request sent to ${organisation}. Awaiting approval from organisation admins.`)).toBeVisible();
		await expect(dialog.getByText('Pending')).toBeVisible();

		// The host approves with the organisation's template.
		await host.goto(`${baseUrl}/${organisationId}/user-applications`);
		const application = host.getByRole('listitem').filter({ hasText: 'Jo Joiner' });
		await expect(application.getByText('Site supervisor on the quay job')).toBeVisible();
		await application.getByRole('button', { name: 'Approve' }).click();
		const approve = host.getByRole('dialog', { name: 'Approve Application' });
		await expect(approve.getByText('Limited Access Warning')).toBeVisible();
		await approve.getByLabel('Permission Template (Optional)').selectOption({ label: 'Organisation Owner' });
		await expect(approve.getByText('Limited Access Warning')).toHaveCount(0);
		await approve.getByRole('button', { name: 'Approve' }).click();
		await expect(host.getByText('Application approved successfully')).toBeVisible();
		await expect(application.getByText('Approved')).toBeVisible();

		// A member of the organisation now, the joiner is taken into the project through its people page.
		await host.goto(`${baseUrl}/${organisationId}/${projectId}/directory/people/add`);
		await host.getByRole('textbox', { name: 'Search' }).fill('Jo');
		await host.getByRole('button', { name: 'Add Jo Joiner' }).click();
		const pick = host.getByRole('dialog', { name: 'Select Permission Template' });
		await pick.getByLabel('Permission Template').selectOption({ index: 1 });
		await pick.getByRole('button', { name: 'Add to Project' }).click();
		await expect(host.getByText('User added to project successfully')).toBeVisible();

		// A project member can be made one of its administrators, and stays a member.
		await host.goto(`${baseUrl}/${organisationId}/${projectId}/settings`);
		await host.getByRole('button', { name: 'Add Admin' }).click();
		const add = host.getByRole('dialog', { name: 'Add Admin' });
		await add.getByRole('button', { name: 'Add Admin' }).click();
		await expect(add.getByText('Please select a user')).toBeVisible();
		await add.getByLabel('User').selectOption({ label: 'Jo Joiner' });
		await add.getByRole('button', { name: 'Add Admin' }).click();
		await expect(host.getByText('Admin added successfully')).toBeVisible();
		await expect(host.getByRole('list', { name: 'Administrators' })).toContainText('Jo Joiner');

		await host.goto(`${baseUrl}/${organisationId}/${projectId}/directory/people/add`);
		await host.getByRole('textbox', { name: 'Search' }).fill('Jo');
		await expect(host.getByRole('row').filter({ hasText: 'Jo Joiner' }).getByRole('button', { name: 'Already in project' })).toBeDisabled();

		// The joiner passes onboarding and sees the project.
		await joiner.goto(`${baseUrl}/onboarding?step=organisation`);
		await expect(joiner.getByText(`You belong to ${organisation}.`)).toBeVisible();
		await finishOnboarding(joiner);
		const header = await (await joiner.request.get(`${baseUrl}/api/projects/info/header-data`)).json();
		expect(header.organisations.map((entry: { name: string }) => entry.name)).toContain(organisation);
		expect(header.projects.map((entry: { name: string }) => entry.name)).toContain(projectName);
		await joiner.goto(`${baseUrl}/${organisationId}/${projectId}/dashboard`);
		await expect(joiner.getByRole('navigation', { name: 'Sidebar' })).toContainText(projectName);
	});
});

// The frame's project list follows a rename and a delete at once, without a reload; the delete
// asks for the exact saved name, case included.
test('a renamed project shows in the switcher at once, and a deleted one leaves it', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const { organisationId } = await projectByName(page, baseUrl, 'Riverside Tower');
	const stamp = Date.now();
	const made = await page.request.post(`${baseUrl}/api/add-project`, { data: { name: `Quay ${stamp}`, organisationId } });
	expect(made.ok()).toBe(true);
	const { projectId } = (await made.json()) as { projectId: string };
	const renamed = `Quay Wharf ${stamp}`;

	await page.goto(`${baseUrl}/${organisationId}/${projectId}/settings`);
	await expect(page.getByRole('heading', { name: 'Project Configuration' })).toBeVisible();
	await page.getByLabel('Project name').fill(renamed);
	await page.getByRole('button', { name: 'Save Project Information' }).click();
	await expect(page.getByText('Project information updated successfully')).toBeVisible();
	const switcherOffers = async (name: string) => {
		await page.getByTestId('switcher').click();
		const offered = await page.getByRole('option', { name: new RegExp(name) }).count();
		await page.keyboard.press('Escape');
		return offered;
	};
	expect(await switcherOffers(renamed)).toBe(1);
	expect(await switcherOffers(`Quay ${stamp}`)).toBe(0);

	const field = page.getByLabel(`Type ${renamed} to confirm`);
	await field.fill(renamed.toLowerCase());
	await page.getByRole('button', { name: 'Delete Project' }).click();
	await expect(page.getByText('Project name does not match. Please type the exact project name to confirm.')).toBeVisible();
	await expect(page.getByRole('alertdialog')).toHaveCount(0);
	await field.fill(renamed);
	await page.getByRole('button', { name: 'Delete Project' }).click();
	await page.getByRole('alertdialog').getByRole('button', { name: 'Delete' }).click();
	await expect(page.getByText('Project deleted successfully')).toBeVisible();
	await expect(page).toHaveURL(new RegExp(`/${organisationId}/dashboard$`));
	expect(await switcherOffers(renamed)).toBe(0);
	expect(await switcherOffers('Riverside Tower')).toBe(1);
});
