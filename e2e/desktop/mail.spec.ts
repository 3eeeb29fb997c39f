import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from '@playwright/test';
import type { Backend } from '../lib/backend';
import { useBackendAndDesktop, startDrivenShell, waitFor, type DrivenShell, type Element, pathOf, openInApp, signInOnPage, ELEMENT_KEY } from './lib';

// A mail composed and sent in the real shell. The attachment goes through the upload dialog's
// file input, the one the desktop's file chooser fills: WebDriver hands it a path on disk, and
// the web view reads the file from there, not from bytes made in the page.

const PASSWORD = 'Ostrel-demo-1';

interface Project {
	organisationId: string;
	projectId: string;
}

/** Signs in beside the shell to learn the demo project's ids and give it mail lists. */
async function prepareProject(backend: Backend): Promise<{ project: Project; call: (path: string) => Promise<Response> }> {
	const login = await fetch(`${backend.url}/api/auth/login`, {
		method: 'POST',
		headers: { 'Content-Type': 'application/json' },
		body: JSON.stringify({ email: 'admin@ostrel.test', password: PASSWORD })
	});
	expect(login.status).toBe(200);
	const cookie = login.headers.getSetCookie().map((line) => line.split(';')[0]).join('; ');
	const call = (path: string, init: RequestInit = {}) => fetch(`${backend.url}${path}`, { ...init, headers: { cookie, 'Content-Type': 'application/json' } });
	const layout = (await (await call('/api/layout')).json()) as { header: { projects: (Project & { name: string })[] } };
	const project = layout.header.projects.find((p) => p.name === 'Riverside Tower');
	if (!project) throw new Error('the demo project is not visible');
	for (const list of ['mail-types', 'mail-statuses', 'mail-responses']) {
		const reply = await call(`/api/projects/${project.projectId}/mail/templates/${list}/defaults`, {
			method: 'POST',
			body: JSON.stringify({ organisationId: project.organisationId })
		});
		expect(reply.ok).toBe(true);
	}
	return { project, call };
}

/**
 * The enabled element matching `selector` whose text or label is `text`, else the first whose text
 * holds it (an option's text also holds initials and an address); null while there is none.
 * Found in the page, clicked through WebDriver.
 */
async function elementWithText(shell: DrivenShell, selector: string, text: string): Promise<Element | null> {
	const found = await shell.session.executeScript<Record<string, string> | null>(
		`const [selector, text] = arguments;
		 const enabled = [...document.querySelectorAll(selector)].filter((el) => !el.disabled);
		 return enabled.find((el) => el.getAttribute('aria-label') === text || el.textContent.trim() === text) ??
		   enabled.find((el) => el.textContent.includes(text)) ?? null;`,
		[selector, text]
	);
	return found ? { id: found[ELEMENT_KEY] } : null;
}

async function clickWithText(shell: DrivenShell, selector: string, text: string, timeoutMs = 10_000): Promise<void> {
	const element = await waitFor(() => elementWithText(shell, selector, text), timeoutMs);
	await shell.session.click(element);
}

function pageText(shell: DrivenShell, selector: string): Promise<string> {
	return shell.session.executeScript<string>(`return document.querySelector(arguments[0])?.textContent ?? '';`, [selector]);
}

test.describe('mail on the desktop', () => {
	test.describe.configure({ timeout: 180_000 });
	const ctx = useBackendAndDesktop();

	test('a mail with one attachment chosen from disk is sent, and its page shows the file', async () => {
		const { project, call } = await prepareProject(ctx.backend);
		const dir = mkdtempSync(join(tmpdir(), 'ostrel-desktop-mail-'));
		const fileName = 'site diary.txt';
		const content = 'Crane inspection passed on Tuesday.\n';
		writeFileSync(join(dir, fileName), content);
		const shell = await startDrivenShell({ desktop: ctx.fx.desktop, profile: ctx.fx.profile, env: { OSTREL_BACKEND_URL: ctx.backend.url } });
		try {
			const { session } = shell;
			await waitFor(async () => (await pathOf(shell)) === '/auth', 20_000);
			await signInOnPage(shell);

			const mail = `/${project.organisationId}/${project.projectId}/mail`;
			// Right after signing in the frame may still move on its own; follow the link again
			// until the composition form is there.
			await waitFor(async () => {
				await openInApp(shell, `${mail}/create`);
				return waitFor(() => session.executeScript<boolean>('return !!document.querySelector("#mail-type");'), 8_000).then(
					() => true,
					() => false
				);
			}, 40_000);

			await session.click(await session.findElement('#mail-type'));
			await clickWithText(shell, '[role=option]', 'RFI');
			await session.click(await session.findElement('#mail-to'));
			await session.sendKeys(await waitFor(() => elementWithText(shell, 'input', 'Search users...')), 'Casey');
			await clickWithText(shell, '[role=option]', 'Casey Contracts');
			await session.click(await session.findElement('#mail-subject'));
			const subject = `Crane inspection ${Date.now()}`;
			await session.sendKeys(await session.findElement('#mail-subject'), subject);
			await session.sendKeys(await session.findElement('[aria-label="Message"][contenteditable]'), 'The report is attached.');

			await clickWithText(shell, 'button', 'Add Attachment');
			await clickWithText(shell, '[role=menuitem]', 'Local File');
			await waitFor(() => session.executeScript<boolean>('return !!document.querySelector("[data-attachment-input]");'));
			// What the file chooser does once a file is picked: the input gets a path on disk.
			await session.sendKeys(await session.findElement('[data-attachment-input]'), join(dir, fileName));
			await waitFor(async () => (await pageText(shell, '[data-upload-row="done"]')).includes(fileName), 30_000);
			await clickWithText(shell, '[role=dialog] button', 'Attach');
			await waitFor(async () => (await pageText(shell, '[data-attachments]')).includes(fileName));

			await clickWithText(shell, 'button', 'Send Mail');
			const mailId = await waitFor(async () => {
				const path = await pathOf(shell);
				return path.startsWith(`${mail}/`) && !path.endsWith('/create') ? path.slice(mail.length + 1) : null;
			}, 30_000);

			// The sent mail's page shows the subject and the file.
			await waitFor(async () => (await pageText(shell, `[data-mail-view="${mailId}"]`)).includes(fileName), 20_000);
			expect(await pageText(shell, `[data-mail-view="${mailId}"] h1`)).toBe(subject);

			// What the backend stored is the file read from disk, byte for byte.
			const stored = JSON.stringify(await (await call(`/api/project/${project.organisationId}/${project.projectId}/mail/${mailId}`)).json());
			const key = /"(mail-attachments\/[^"]+)"/.exec(stored)?.[1];
			expect(key).toBeTruthy();
			expect(await (await call(`/api/files/${key}`)).text()).toBe(content);
		} finally {
			await shell.close();
			rmSync(dir, { recursive: true, force: true });
		}
	});
});
