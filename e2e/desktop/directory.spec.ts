import { spawnSync } from 'node:child_process';
import { expect, test } from '@playwright/test';
import type { Backend } from '../lib/backend';
import { useBackendAndDesktop, startDrivenShell, waitFor, type DrivenShell, pathOf, openInApp, signInOnPage } from './lib';

// The directory in the real shell: a person's sheet opens from the people list, its template's
// permissions and the person's photo come through the shell's HTTP facility, which holds the
// session (the backend shows photos only to signed-in people who share a place with their owner).

const PASSWORD = 'Ostrel-demo-1';

interface Project {
	organisationId: string;
	projectId: string;
}

async function signedInCall(backend: Backend, email: string) {
	const login = await fetch(`${backend.url}/api/auth/login`, {
		method: 'POST',
		headers: { 'Content-Type': 'application/json' },
		body: JSON.stringify({ email, password: PASSWORD })
	});
	expect(login.status).toBe(200);
	const cookie = login.headers.getSetCookie().map((line) => line.split(';')[0]).join('; ');
	return (path: string, init: RequestInit = {}) => fetch(`${backend.url}${path}`, { ...init, headers: { cookie, ...(init.headers ?? {}) } });
}

/** Gives the guest a profile photo and answers Riverside's ids. */
async function prepare(backend: Backend): Promise<Project> {
	const drawn = spawnSync('convert', ['-size', '24x24', 'xc:#d03030', 'png:-']);
	expect(drawn.status).toBe(0);
	const form = new FormData();
	form.append('file', new Blob([new Uint8Array(drawn.stdout)], { type: 'image/png' }), 'photo.png');
	const guest = await signedInCall(backend, 'guest@ostrel.test');
	expect((await guest('/api/settings/account/profile/avatar', { method: 'POST', body: form })).status).toBe(200);
	const admin = await signedInCall(backend, 'admin@ostrel.test');
	const layout = (await (await admin('/api/layout')).json()) as { header: { projects: (Project & { name: string })[] } };
	const project = layout.header.projects.find((p) => p.name === 'Riverside Tower');
	if (!project) throw new Error('the demo project is not visible');
	return project;
}

/** Clicks the name cell of the row holding `email`; false while there is none. */
function clickPerson(shell: DrivenShell, email: string): Promise<boolean> {
	return shell.session.executeScript<boolean>(
		`const row = [...document.querySelectorAll('tbody tr')].find((r) => r.textContent.includes(arguments[0]));
		 const name = row?.querySelector('.font-medium');
		 if (!name) return false;
		 name.click();
		 return true;`,
		[email]
	);
}

interface SheetState {
	text: string;
	photo: { src: string; loaded: boolean } | null;
}

function sheetState(shell: DrivenShell): Promise<SheetState | null> {
	return shell.session.executeScript<SheetState | null>(
		`const sheet = [...document.querySelectorAll('[role=dialog]')].find((d) => d.textContent.includes('User Details'));
		 if (!sheet) return null;
		 const img = sheet.querySelector('img');
		 return { text: sheet.textContent, photo: img ? { src: img.src, loaded: img.complete && img.naturalWidth === 24 } : null };`
	);
}

test.describe('the directory on the desktop', () => {
	test.describe.configure({ timeout: 180_000 });
	const ctx = useBackendAndDesktop();

	test("a person's sheet opens from the people list with their template and photo", async () => {
		const project = await prepare(ctx.backend);
		const shell = await startDrivenShell({ desktop: ctx.fx.desktop, profile: ctx.fx.profile, env: { OSTREL_BACKEND_URL: ctx.backend.url } });
		try {
			const { session } = shell;
			await waitFor(async () => (await pathOf(shell)) === '/auth', 20_000);
			await signInOnPage(shell);

			const people = `/${project.organisationId}/${project.projectId}/directory/people`;
			// Right after signing in the frame may still move on its own; follow the link again
			// until the list is there.
			await waitFor(async () => {
				if ((await pathOf(shell)) !== people) await openInApp(shell, people);
				return waitFor(() => clickPerson(shell, 'guest@ostrel.test'), 8_000).then(
					() => true,
					() => false
				);
			}, 60_000);

			let state: SheetState | null = null;
			await waitFor(async () => {
				state = await sheetState(shell);
				return !!state && state.text.includes('Document Contributor') && !!state.photo?.loaded;
			}, 30_000).catch(() => undefined);
			expect(state).not.toBeNull();
			const sheet = state!;
			expect(sheet.text).toContain('Gina Guest');
			expect(sheet.text).toContain('guest@ostrel.test');
			expect(sheet.text).toContain('Kestrel Engineering');
			// The template's permissions, read through the shell.
			expect(sheet.text).toContain('Document Contributor');
			expect(sheet.text).not.toContain('Failed to load permissions');
			// The photo came through the shell's session, not as a bare address the web view loads.
			expect(sheet.photo?.src.startsWith('blob:')).toBe(true);
			expect(sheet.photo?.loaded).toBe(true);
			expect(await session.title()).toBe('Directory | Ostrel');
		} finally {
			await shell.close();
		}
	});
});
