// A new person's first run in the real shell: sign up, verify with the mailed code, create an
// organisation from onboarding's organisation step, and reach that organisation's dashboard.
import { expect, test } from '@playwright/test';
import { useBackendAndDesktop, startDrivenShell, waitFor, WebDriverError, type DrivenShell, pathOf } from './lib';

const PASSWORD = 'Harbour-view-9';

async function pageText(shell: DrivenShell): Promise<string> {
	return shell.session.executeScript<string>('return document.body.innerText;');
}

async function waitForText(shell: DrivenShell, text: string): Promise<void> {
	await waitFor(async () => (await pageText(shell)).includes(text), 20_000);
}

/**
 * Clicks, through WebDriver, the first enabled element matching `css` whose text is `text`
 * (or begins with it when `prefix`), inside `within` when given.
 */
async function clickText(shell: DrivenShell, css: string, text: string, options: { prefix?: boolean; within?: string } = {}): Promise<void> {
	const marker = `pick-${Math.random().toString(36).slice(2)}`;
	await waitFor(
		() =>
			shell.session.executeScript<boolean>(
				`const [css, text, prefix, within, marker] = arguments;
				const root = within ? document.querySelector(within) : document;
				if (!root) return false;
				const found = [...root.querySelectorAll(css)].find((node) => {
					const own = node.textContent.replace(/\\s+/g, ' ').trim();
					return !node.disabled && node.getAttribute('aria-disabled') !== 'true' && (prefix ? own.startsWith(text) : own === text);
				});
				if (!found) return false;
				found.setAttribute('data-e2e-pick', marker);
				return true;`,
				[css, text, options.prefix ?? false, options.within ?? '', marker]
			),
		20_000
	);
	// A closing dialog's overlay or a toast may lie over the target for a moment.
	await waitFor(
		async () => {
			try {
				await shell.session.click(await shell.session.findElement(`[data-e2e-pick="${marker}"]`));
				return true;
			} catch (error) {
				if (error instanceof WebDriverError && error.error === 'element click intercepted') return false;
				throw error;
			}
		},
		10_000,
		200
	);
}

async function type(shell: DrivenShell, css: string, text: string): Promise<void> {
	await shell.session.sendKeys(await waitFor(() => shell.session.findElement(css).catch(() => null), 20_000), text);
}

test.describe('desktop onboarding', () => {
	const ctx = useBackendAndDesktop();

	test('a new user signs up, verifies, creates an organisation and reaches its dashboard', async () => {
		test.setTimeout(240_000);
		const stamp = Date.now();
		const email = `desktop-${stamp}@ostrel.test`;
		const organisation = `Dora Drafting ${stamp}`;
		const shell = await startDrivenShell({ desktop: ctx.fx.desktop, profile: ctx.fx.profile, env: { OSTREL_BACKEND_URL: ctx.backend.url } });
		try {
			await waitFor(async () => (await pathOf(shell)) === '/auth', 20_000);
			await clickText(shell, 'button', 'Sign up');
			await waitForText(shell, 'Create an account');
			await type(shell, '#email', email);
			await type(shell, '#password', PASSWORD);
			await clickText(shell, 'button[type=submit]', 'Sign up');

			await waitFor(async () => (await pathOf(shell)) === '/auth/verify-email', 20_000);
			// The sixth digit submits the form by itself.
			await type(shell, '#token', await ctx.backend.latestCode(email));

			await waitFor(async () => (await pathOf(shell)) === '/onboarding', 20_000);
			await type(shell, '#firstName', 'Dora');
			await type(shell, '#lastName', 'Desktop');
			await clickText(shell, 'button', 'Next');
			await waitForText(shell, 'Details (optional)');
			await clickText(shell, 'button', 'Next');
			await waitForText(shell, 'Organisation (optional)');
			await clickText(shell, 'button', 'Create an organisation');

			await waitFor(async () => (await pathOf(shell)) === '/add-org', 20_000);
			await waitForText(shell, 'Create Organisation | Step 1 of 5');
			await type(shell, '#org-name', organisation);
			await clickText(shell, 'button', 'Continue');
			await waitForText(shell, 'Confirm New Organisation');
			await clickText(shell, 'button', 'Create', { within: '[role=alertdialog]' });
			await waitForText(shell, `Details for ${organisation}`);
			await clickText(shell, 'button', 'Continue');
			await waitForText(shell, 'Create Organisation | Step 3 of 5');
			await clickText(shell, 'button', 'Continue');
			await waitForText(shell, 'Create Organisation | Step 4 of 5');
			await clickText(shell, 'button', 'Start Blank', { prefix: true });
			await clickText(shell, 'button', 'Continue');
			await waitForText(shell, 'Organisation Created!');
			await clickText(shell, 'button', 'Finish');

			// Back on onboarding, which now lets the user on: the user belongs to an organisation.
			await waitFor(async () => (await pathOf(shell)) === '/onboarding', 20_000);
			expect(new URL(await shell.session.currentUrl()).searchParams.get('step')).toBe('organisation');
			await clickText(shell, 'button', 'Next');
			await clickText(shell, 'button', 'Finish');
			await waitFor(async () => (await pathOf(shell)) === '/dashboard', 20_000);

			// The switcher leads to the new organisation's own dashboard, named after it.
			await clickText(shell, '[data-testid=switcher]', '', { prefix: true });
			await clickText(shell, '[role=option]', 'My Organisation');
			await waitFor(async () => /^\/[^/]+\/dashboard$/.test(await pathOf(shell)), 20_000);
			await waitFor(
				async () => (await shell.session.executeScript<string>('return document.querySelector("[data-testid=switcher]")?.textContent ?? "";')).includes(organisation),
				20_000
			);
		} finally {
			await shell.close();
		}
	});
});
