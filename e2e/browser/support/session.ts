// Signing in through the real sign-in page, and reading what the sidebar offers.
import { expect, type Page } from '@playwright/test';

export const DEMO_PASSWORD = 'Ostrel-demo-1';

export async function signIn(page: Page, email: string, password = DEMO_PASSWORD): Promise<void> {
	await page.getByLabel('Email').fill(email);
	await page.getByLabel('Password', { exact: true }).fill(password);
	await page.getByRole('button', { name: 'Log in', exact: true }).click();
}

/** Opens the sign-in page and signs in; resolves once the dashboard frame is shown. */
export async function signInAt(page: Page, baseUrl: string, email: string): Promise<void> {
	await page.goto(`${baseUrl}/auth`);
	await signIn(page, email);
	await expect(page).toHaveURL(/\/dashboard/);
	await expect(page.getByRole('navigation', { name: 'Sidebar' })).toBeVisible();
}

/**
 * "Group: Entry, Entry[Item, Item]" lines of the sidebar: the entries the user may reach. The
 * "Soon" mark of screens not built yet is left out; which entries carry it is a test of its own.
 */
export async function sidebarOutline(page: Page): Promise<string[]> {
	return page.getByTestId('sidebar-groups').locator('section').evaluateAll((sections) =>
		sections.map((section) => {
			const text = (node: Element | null) => (node?.textContent ?? '').replace(/\s+Soon\s*$/, '').trim();
			const title = section.querySelector('h2')?.textContent?.trim() ?? '';
			const entries = Array.from(section.querySelectorAll(':scope > ul > li')).map((entry) => {
				const label = text(entry.querySelector('a, button'));
				const items = Array.from(entry.querySelectorAll(':scope > ul > li > a:first-child')).map((a) => text(a));
				return items.length ? `${label}[${items.join(', ')}]` : label;
			});
			return `${title}: ${entries.join(' ')}`;
		})
	);
}
