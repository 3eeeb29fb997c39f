import { expect, test } from './support/backend-fixture';
import { signInAt } from './support/session';

test('the chosen theme survives a reload', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const html = page.locator('html');
	await page.getByRole('button', { name: 'User menu' }).click();
	await page.getByRole('menuitem', { name: 'Theme' }).click();
	await page.getByRole('menuitemradio', { name: 'Dark' }).click();
	await expect(html).toHaveClass(/\bdark\b/);
	await expect(html).toHaveAttribute('data-theme', 'dark');

	await page.reload();
	await expect(html).toHaveClass(/\bdark\b/);
	expect(await page.evaluate(() => localStorage.getItem('theme'))).toBe('dark');
});

test('with theme "system" the system colour scheme decides, at once', async ({ page, baseUrl }) => {
	await page.emulateMedia({ colorScheme: 'light' });
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const html = page.locator('html');
	await expect(html).toHaveAttribute('data-theme', 'system');
	await expect(html).not.toHaveClass(/\bdark\b/);
	await page.emulateMedia({ colorScheme: 'dark' });
	await expect(html).toHaveClass(/\bdark\b/);
});

test('going offline and back shows the banner and each toast once', async ({ page, context, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const banner = page.getByTestId('offline-banner');
	await expect(banner).toBeHidden();

	await context.setOffline(true);
	await expect(banner).toHaveText("You're offline");
	await expect(page.getByText('Some features may be unavailable')).toHaveCount(1);

	await context.setOffline(false);
	await expect(banner).toBeHidden();
	await expect(page.getByText("You're back online")).toHaveCount(1);
});

test('starting offline shows the banner but no toast', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	await page.addInitScript(() => Object.defineProperty(navigator, 'onLine', { get: () => false }));
	await page.reload();
	await expect(page.getByTestId('offline-banner')).toBeVisible();
	await expect(page.getByText('Some features may be unavailable')).toHaveCount(0);
});

test('the help forms send and thank the user', async ({ page, baseUrl }) => {
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	await page.getByRole('button', { name: 'User menu' }).click();
	await page.getByRole('menuitem', { name: 'Help' }).click();
	await page.getByRole('menuitem', { name: 'Feedback' }).click();
	const dialog = page.getByRole('dialog', { name: 'Feedback' });
	await expect(dialog.getByLabel("Email (we'll respond here)")).toHaveValue('admin@ostrel.test');
	const submit = dialog.getByRole('button', { name: 'Submit Feedback' });
	await expect(submit).toBeDisabled();
	await dialog.getByLabel('Subject').fill('Sidebar');
	await dialog.getByLabel('Message').fill('Works well at 800 by 600.');
	await submit.click();
	await expect(dialog.getByText('Thank you for your feedback!')).toBeVisible();
	await expect(dialog).toBeHidden({ timeout: 5000 });
});
