import { expect, test } from '@playwright/test';
import type { Backend } from '../lib/backend';
import { pdfWithLines } from '../browser/support/documents-files';
import { useBackendAndDesktop, startDrivenShell, waitFor, type DrivenShell, pathOf, openInApp, signInOnPage } from './lib';

// One document uploaded and registered in the real shell: the file goes through the shell's
// HTTP facility, which holds the session, and the register reads it back the same way.

const PASSWORD = 'Ostrel-demo-1';

interface Project {
	organisationId: string;
	projectId: string;
}

/** Signs in beside the shell to learn the demo project's ids and give it document lists. */
async function prepareProject(backend: Backend): Promise<Project> {
	const login = await fetch(`${backend.url}/api/auth/login`, {
		method: 'POST',
		headers: { 'Content-Type': 'application/json' },
		body: JSON.stringify({ email: 'admin@ostrel.test', password: PASSWORD })
	});
	expect(login.status).toBe(200);
	const cookie = login.headers.getSetCookie().map((line) => line.split(';')[0]).join('; ');
	const call = (path: string, init: RequestInit = {}) =>
		fetch(`${backend.url}${path}`, { ...init, headers: { cookie, 'Content-Type': 'application/json' } });
	const layout = (await (await call('/api/layout')).json()) as { header: { projects: (Project & { name: string })[] } };
	const project = layout.header.projects.find((p) => p.name === 'Riverside Tower');
	if (!project) throw new Error('the demo project is not visible');
	for (const list of ['document-types', 'document-statuses', 'document-disciplines']) {
		const reply = await call(`/api/projects/${project.projectId}/documents/templates/${list}/defaults`, {
			method: 'POST',
			body: JSON.stringify({ organisationId: project.organisationId })
		});
		expect(reply.ok).toBe(true);
	}
	return project;
}

/** Clicks the first button whose text is exactly `label`; false while there is none. */
function clickButton(shell: DrivenShell, label: string): Promise<boolean> {
	return shell.session.executeScript<boolean>(
		`const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
		 if (!button) return false;
		 button.click();
		 return true;`,
		[label]
	);
}

/** True once `selector` names an element that is still the same one a second later. */
function settled(shell: DrivenShell, selector: string): Promise<boolean> {
	return shell.session.executeAsyncScript<boolean>(
		`const [selector, done] = arguments;
		 const first = document.querySelector(selector);
		 if (!first) return done(false);
		 setTimeout(() => done(first.isConnected && document.querySelector(selector) === first), 1000);`,
		[selector]
	);
}

function uploadStatus(shell: DrivenShell, name: string): Promise<string | null> {
	return shell.session.executeScript<string | null>(
		`return document.querySelector('[data-upload-row="' + arguments[0] + '"] [data-upload-status]')?.textContent.trim() ?? null;`,
		[name]
	);
}

test.describe('documents on the desktop', () => {
	test.describe.configure({ timeout: 180_000 });
	const ctx = useBackendAndDesktop();

	test('a PDF uploaded in the shell is registered and listed in the register', async () => {
		const project = await prepareProject(ctx.backend);
		const shell = await startDrivenShell({ desktop: ctx.fx.desktop, profile: ctx.fx.profile, env: { OSTREL_BACKEND_URL: ctx.backend.url } });
		try {
			const { session } = shell;
			await waitFor(async () => (await pathOf(shell)) === '/auth', 20_000);
			await signInOnPage(shell);

			const documents = `/${project.organisationId}/${project.projectId}/documents`;
			// Right after signing in the frame may still move on its own (it has been seen to
			// bounce through the sign-in page); follow the link again until the screen stays.
			await waitFor(async () => {
				await openInApp(shell, `${documents}/upload`);
				return waitFor(() => settled(shell, '[data-upload-input]'), 8_000).then(
					() => true,
					() => false
				);
			}, 40_000);

			const name = 'desktop-plan.pdf';
			const pdf = [...pdfWithLines([['DRAWING NO: D-100', 'TITLE: Desktop plan']])];
			await session.executeScript(
				`const [name, bytes] = arguments;
				 const input = document.querySelector('[data-upload-input]');
				 const files = new DataTransfer();
				 files.items.add(new File([new Uint8Array(bytes)], name, { type: 'application/pdf' }));
				 input.files = files.files;
				 input.dispatchEvent(new Event('change', { bubbles: true }));`,
				[name, pdf]
			);
			await waitFor(async () => (await uploadStatus(shell, name)) === 'Uploaded', 60_000);

			const number = `DSK-${Date.now()}`;
			await waitFor(() => session.executeScript<boolean>('return !!document.querySelector("[data-details-form] input[name=documentNumber]");'), 20_000);
			await session.executeScript(
				`const input = document.querySelector('[data-details-form] input[name=documentNumber]');
				 input.value = arguments[0];
				 input.dispatchEvent(new Event('input', { bubbles: true }));`,
				[number]
			);
			expect(await clickButton(shell, 'Save Changes')).toBe(true);
			await waitFor(async () => (await uploadStatus(shell, name)) === 'Ready', 20_000);

			await session.click(await session.findElement(`[data-upload-row="${name}"] input[type=checkbox]`));
			await waitFor(() => clickButton(shell, 'Register (1)'), 10_000);
			await waitFor(() => clickButton(shell, 'View Document Register'), 20_000);

			await waitFor(async () => (await pathOf(shell)) === `${documents}/register`, 20_000);
			await waitFor(
				() =>
					session.executeScript<boolean>(
						`return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === arguments[0]);`,
						[number]
					),
				20_000
			);
			expect(await session.title()).toBe('Documents | Ostrel');
		} finally {
			await shell.close();
		}
	});
});
