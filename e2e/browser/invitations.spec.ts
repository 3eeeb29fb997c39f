// An existing account named administrator of a new organisation decides on its own page: signed
// out it is asked to sign in, signed in it reads what is asked and accepts; a used or unknown
// link says so.
import { request as apiRequest } from '@playwright/test';
import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { DEMO_PASSWORD, signIn, signInAt } from './support/session';

const ADMIN = 'admin@ostrel.test';

function tokenLink(text: string, path: string): string {
	const link = new RegExp(`https?://\\S+${path.replace(/[?/]/g, '\\$&')}\\?token=\\S+`).exec(text)?.[0];
	expect(link, text).toBeDefined();
	const url = new URL(link!);
	return url.pathname + url.search;
}

test('an invited administrator signs in, reads the invitation and accepts it once', async ({ page, baseUrl, backend, browser }) => {
	await signInAt(page, baseUrl, ADMIN);
	const riverside = await projectByName(page, baseUrl, 'Riverside Tower');
	const directory = await page.request.get(`${baseUrl}/api/project/${riverside.organisationId}/${riverside.projectId}/directory/people`);
	const templates = ((await directory.json()) as { directory: { projectPermissionTemplates: { id: string; name: string }[] } }).directory.projectPermissionTemplates;
	const template = templates.find((t) => t.name === 'Document Contributor')!.id;
	const stamp = Date.now();
	const email = `director-${stamp}@ostrel.test`;
	const organisation = `Osprey Joinery ${stamp}`;

	// An account that already exists, with a password of its own.
	const made = await page.request.post(`${baseUrl}/api/directory/${riverside.projectId}/users/create-and-add`, {
		data: { email, firstName: 'Dana', lastName: 'Director', jobTitle: '', organisationId: riverside.organisationId, projectPermissionTemplateId: template }
	});
	expect(made.ok()).toBe(true);
	const reset = tokenLink((await backend.mailbox(email)).find((mail) => mail.subject === 'Welcome to Ostrel')!.text, '/auth/reset-password');
	const setter = await apiRequest.newContext({ baseURL: baseUrl });
	const confirmed = await setter.post('/api/auth/reset-password/confirm', {
		data: { token: new URLSearchParams(reset.split('?')[1]).get('token'), password: DEMO_PASSWORD, confirmPassword: DEMO_PASSWORD }
	});
	expect(confirmed.ok()).toBe(true);
	await setter.dispose();

	const created = await page.request.post(`${baseUrl}/api/directory/organisations/create-with-director`, {
		data: { organisationName: organisation, directorEmail: email, directorFirstName: 'Dana', projectId: riverside.projectId, projectPermissionTemplateId: template }
	});
	expect(created.ok()).toBe(true);
	const mails = await backend.mailbox(email);
	const invitationMail = mails.find((mail) => mail.subject === `You are invited to administer ${organisation}`);
	expect(invitationMail).toBeDefined();
	const invitation = tokenLink(invitationMail!.text, '/invitations/accept');

	const context = await browser.newContext();
	const invitee = await context.newPage();
	await invitee.goto(baseUrl + invitation);
	const card = invitee.getByTestId('invitation');
	await expect(card).toContainText('Sign in with the account this invitation was sent to');
	await card.getByRole('button', { name: 'Sign In to Continue' }).click();
	await expect(invitee).toHaveURL(/\/auth\?returnTo=/);
	await signIn(invitee, email);

	await expect(invitee).toHaveURL(/\/invitations\/accept\?token=/);
	await expect(card).toContainText(`Alex Admin named you administrator of ${organisation} for the project Riverside Tower.`);
	await card.getByRole('button', { name: 'Accept Invitation' }).click();
	await expect(invitee.getByRole('heading', { name: 'Organisation Directory', level: 1 })).toBeVisible();
	await expect(invitee.getByText('You are now an administrator of this organisation')).toBeVisible();
	await expect(invitee.getByRole('row').filter({ hasText: email })).toBeVisible();

	// The link works once; an unknown token and a link without one say what is wrong.
	for (const [address, text] of [
		[invitation, 'This invitation is invalid or has expired'],
		['/invitations/accept?token=not-a-token', 'This invitation is invalid or has expired'],
		['/invitations/accept', 'This invitation link is incomplete']
	]) {
		await invitee.goto(baseUrl + address);
		await expect(card.getByRole('alert')).toContainText(text);
		await expect(card.getByRole('button', { name: 'Accept Invitation' })).toHaveCount(0);
	}
	await context.close();
});
