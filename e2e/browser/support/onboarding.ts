// A new account through the real pages: sign-up, the mailed code, and onboarding's first steps.
import { expect, type Page } from '@playwright/test';
import type { Backend } from '../../lib/backend';

export const NEW_PASSWORD = 'Harbour-view-9';

/** Signs up and verifies; resolves on the onboarding page's first step. */
export async function signUp(page: Page, backend: Backend, baseUrl: string, email: string): Promise<void> {
	await page.goto(`${baseUrl}/auth`);
	await page.getByRole('button', { name: 'Sign up' }).click();
	await expect(page.getByRole('heading', { name: 'Create an account' })).toBeVisible();
	await page.getByLabel('Email').fill(email);
	await page.getByLabel('Password', { exact: true }).fill(NEW_PASSWORD);
	await page.getByRole('button', { name: 'Sign up', exact: true }).click();
	await expect(page).toHaveURL(/\/auth\/verify-email\?email=/);
	const code = await backend.latestCode(email);
	// The sixth character submits the form by itself.
	await page.getByLabel('Verification code').pressSequentially(code);
	await expect(page).toHaveURL(/\/onboarding/);
	await expect(page.getByRole('heading', { name: 'Welcome to Ostrel' })).toBeVisible();
}

/** Names the user and passes the optional details; resolves on the organisation step. */
export async function nameAndSkipDetails(page: Page, firstName: string, lastName: string): Promise<void> {
	await page.getByLabel('First name').fill(firstName);
	await page.getByLabel('Last name').fill(lastName);
	await page.getByRole('button', { name: 'Next' }).click();
	await expect(page.getByRole('heading', { name: 'Details (optional)' })).toBeVisible();
	await page.getByRole('button', { name: 'Next' }).click();
	await expect(page.getByRole('heading', { name: 'Organisation (optional)' })).toBeVisible();
}

/** From the organisation step, once the user belongs to one: on to the home dashboard. */
export async function finishOnboarding(page: Page): Promise<void> {
	await expect(page.getByRole('heading', { name: 'Organisation (optional)' })).toBeVisible();
	await page.getByRole('button', { name: 'Next' }).click();
	await page.getByRole('button', { name: 'Finish' }).click();
	await expect(page).toHaveURL(/\/dashboard$/);
}

/** The organisation wizard's name step and its confirmation (no similar organisations). */
export async function nameOrganisation(page: Page, name: string, plan: 'Guest' | 'Host'): Promise<void> {
	await expect(page.getByTestId('wizard-header')).toHaveText(/Create Organisation \| Step 1 of \d/);
	await page.getByLabel('Organisation name').fill(name);
	await page.getByRole('button', { name: new RegExp(`^${plan}`) }).click();
	await page.getByRole('button', { name: 'Continue' }).click();
	const confirm = page.getByRole('alertdialog');
	await expect(confirm.getByText('Confirm New Organisation')).toBeVisible();
	await expect(confirm.getByText(name)).toBeVisible();
	await confirm.getByRole('button', { name: plan === 'Guest' ? 'Create' : 'Continue' }).click();
}
