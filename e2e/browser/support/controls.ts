// The shared form controls, driven the way a user drives them.
import type { Locator } from '@playwright/test';

const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** Chooses an entry of an option list by its name; the entry's level badge ("Org" or "Project") may follow it. */
export async function chooseOption(scope: Locator, label: string, name: string): Promise<void> {
	await scope.getByRole('combobox', { name: label, exact: true }).click();
	await scope.page().getByRole('option', { name: new RegExp(`^${escape(name)}( (Org|Project))?$`) }).click();
}

/** Opens a date picker and takes one of its presets ("Today", "Tomorrow", "In 7 days", ...). */
export async function pickDatePreset(scope: Locator, label: string, preset: string): Promise<void> {
	await scope.getByRole('button', { name: label, exact: true }).click();
	await scope.page().getByRole('dialog', { name: label, exact: true }).getByRole('button', { name: preset, exact: true }).click();
}

/** Opens a searchable picker (disciplines, time zones), types into its search and takes the entry named. */
export async function searchAndChoose(scope: Locator, label: string, search: string, name: string): Promise<void> {
	await scope.getByRole('button', { name: label, exact: true }).click();
	const page = scope.page();
	await page.locator('[data-command-input]').fill(search);
	await page.getByRole('option', { name, exact: true }).click();
}
