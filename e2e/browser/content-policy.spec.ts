// The app's pages run under a content security policy that lets only the app's own script files
// run: markup that slips into a page (a mail body, a name) cannot run code, while every screen of
// the app (the written-out start-up, sign-in, the register, the PDF viewer, mail) still works.
import type { Page } from '@playwright/test';
import { expect, test } from './support/backend-fixture';
import { projectByName } from './support/demo';
import { documentSettings, registeredDocument } from './support/documents-api';
import { signIn, signInAt } from './support/session';

interface Violation {
	frame: string;
	directive: string;
	blocked: string;
}

/** Records every policy violation of every frame of the page, and every policy complaint on the console. */
async function watchViolations(page: Page): Promise<Violation[]> {
	const seen: Violation[] = [];
	await page.exposeBinding('__reportViolation', ({ frame }, directive: string, blocked: string) => {
		seen.push({ frame: frame.url(), directive, blocked });
	});
	await page.addInitScript(() => {
		document.addEventListener('securitypolicyviolation', (event) => {
			const report = (window as unknown as { __reportViolation: (directive: string, blocked: string) => void }).__reportViolation;
			report(event.effectiveDirective, event.blockedURI);
		});
	});
	page.on('console', (message) => {
		if (/content security policy/i.test(message.text())) seen.push({ frame: 'console', directive: 'console', blocked: message.text() });
	});
	return seen;
}

function scriptSources(policy: string): string[] {
	const directive = policy
		.split(';')
		.map((part) => part.trim().split(/\s+/))
		.find(([name]) => name === 'script-src');
	return directive ? directive.slice(1) : [];
}

test('an inline script or handler put into a page does not run, and the policy reports it', async ({ page, baseUrl }) => {
	const seen = await watchViolations(page);
	const reply = await page.goto(`${baseUrl}/auth`);
	const policy = reply?.headers()['content-security-policy'] ?? '';
	expect(scriptSources(policy)).toContain("'self'");
	expect(scriptSources(policy)).not.toContain("'unsafe-inline'");
	expect(scriptSources(policy)).not.toContain("'unsafe-eval'");
	await expect(page.getByRole('heading', { name: 'Log in to your account' })).toBeVisible();
	// The start-up script and the theme script ran from their files.
	await expect(page.locator('html')).toHaveAttribute('data-theme', /.+/);

	// Evaluated by the test driver, which the policy does not govern: what it puts into the page is.
	const outcome = await page.evaluate(async () => {
		const state = window as unknown as Record<string, unknown>;
		const directives = new Set<string>();
		const reported = new Promise<void>((resolve) => {
			document.addEventListener('securitypolicyviolation', (event) => {
				directives.add(event.effectiveDirective);
				if (directives.size === 2) resolve();
			});
		});
		document.body.append(Object.assign(document.createElement('script'), { textContent: 'window.__x = 1' }));
		const holder = document.createElement('div');
		holder.innerHTML = '<img src="/no-such-picture.png" onerror="window.__y = 1">';
		document.body.append(holder);
		await reported;
		return { x: state.__x ?? null, y: state.__y ?? null, directives: [...directives].sort() };
	});
	expect(outcome).toEqual({ x: null, y: null, directives: ['script-src-attr', 'script-src-elem'] });
	expect(seen.map((v) => v.directive)).toEqual(expect.arrayContaining(['script-src-elem', 'script-src-attr']));

	// The page still works: signing in lands on the dashboard.
	await signIn(page, 'admin@ostrel.test');
	await expect(page).toHaveURL(/\/dashboard/);
	await expect(page.getByRole('navigation', { name: 'Sidebar' })).toBeVisible();
});

test('the register, the PDF viewer and the mail inbox work without a single policy violation', async ({ page, baseUrl }) => {
	const seen = await watchViolations(page);
	await signInAt(page, baseUrl, 'admin@ostrel.test');
	const project = await projectByName(page, baseUrl, 'Riverside Tower');
	await documentSettings(page, baseUrl, project);
	const number = `CSP-${Date.now().toString(36).toUpperCase()}`;
	const documentId = await registeredDocument(page, baseUrl, project, number);
	const projectBase = `${baseUrl}/${project.organisationId}/${project.projectId}`;

	await page.goto(`${projectBase}/documents/register`);
	await expect(page.getByRole('button', { name: number, exact: true })).toBeVisible();

	await page.goto(`${projectBase}/documents/view?ids=${documentId}`);
	// The viewer page in its frame loaded the renderer, its worker and wasm, and drew the page.
	const frame = page.frameLocator('iframe[title="PDF document"]');
	await expect(frame.locator('.page[data-page-number="1"] svg.markup-layer')).toBeAttached();
	await expect(frame.locator('.page[data-page-number="1"] canvas')).toBeVisible();

	await page.goto(`${projectBase}/mail/inbox`);
	await expect(page.getByRole('heading', { name: 'Mail Inbox' })).toBeVisible();
	await expect(page.locator('[data-skeleton]')).toHaveCount(0);

	expect(seen).toEqual([]);
});
