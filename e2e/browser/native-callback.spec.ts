import { expect, test } from './support/backend-fixture';

// The system browser's side of a desktop sign-in: the development provider signs in, and the
// page it lands on hands the token to the app without using it itself.
test('the native-callback page leaves the token to the app and offers the browser after two seconds', async ({ page, baseUrl }) => {
	await page.goto(`${baseUrl}/auth/google?returnTo=%2Fdashboard&native=1&platform=desktop`);
	await page.getByRole('button', { name: /admin@ostrel\.test/ }).click();
	await expect(page).toHaveURL(/\/auth\/native-callback\?token=[^&]+&returnTo=%2Fdashboard&platform=desktop$/);
	const token = new URL(page.url()).searchParams.get('token') ?? '';
	await expect(page).toHaveTitle('Returning to app...');
	await expect(page.getByRole('status')).toHaveText('Returning to app...');

	await expect(page.getByRole('heading', { name: 'Authentication Complete' })).toBeVisible({ timeout: 4_000 });
	await expect(page.getByText('Tap the button below to return to the app.')).toBeVisible();
	await expect(page.getByRole('button', { name: 'Open Ostrel App' })).toBeVisible();

	// The browser got no session; the token is still good for the app, once.
	expect((await page.request.get(`${baseUrl}/api/layout`)).status()).toBe(401);
	const exchange = () => fetch(`${baseUrl}/api/auth/exchange-token`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ token }) });
	expect((await exchange()).status).toBe(200);
	expect((await exchange()).status).toBe(400);
});

test('"Continue in browser" after a provider sign-in goes to the return address', async ({ page, baseUrl }) => {
	await page.goto(`${baseUrl}/auth/google?returnTo=%2Fdashboard&native=1&platform=desktop`);
	await page.getByRole('button', { name: /admin@ostrel\.test/ }).click();
	await expect(page.getByRole('heading', { name: 'Authentication Complete' })).toBeVisible({ timeout: 4_000 });
	// After the page's attempt to open the app link, Chromium keeps real mouse and key input for
	// its own "open the app?" prompt, which a test cannot answer (no input event reaches the page),
	// so the button gets its click as a page event.
	await page.getByRole('button', { name: 'Continue in browser' }).dispatchEvent('click');
	// Two full loads: the return address, then the sign-in page it sends a visitor without a session to.
	await expect(page).toHaveURL(/\/auth\?returnTo=%2Fdashboard$/, { timeout: 15_000 });
});
