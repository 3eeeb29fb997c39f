import { expect, test } from '@playwright/test';
import type { Backend } from '../lib/backend';
import { pdfWithLines } from '../browser/support/documents-files';
import { useBackendAndDesktop, startDrivenShell, waitFor, pathOf, openInApp, type DrivenShell } from './lib';

// A registered PDF opened in the viewer screen of the real shell: the bytes come through the
// shell's HTTP facility as an object URL, the viewer page from the shell's own files, and one
// rectangle drawn with the real mouse is stored on the backend.

const PASSWORD = 'Ostrel-demo-1';

/** Signs in beside the shell and registers a one-page PDF in the demo project. */
async function registeredPdf(backend: Backend) {
	const login = await fetch(`${backend.url}/api/auth/login`, {
		method: 'POST',
		headers: { 'Content-Type': 'application/json' },
		body: JSON.stringify({ email: 'admin@ostrel.test', password: PASSWORD })
	});
	expect(login.status).toBe(200);
	const cookie = login.headers.getSetCookie().map((line) => line.split(';')[0]).join('; ');
	const call = (path: string, init: RequestInit = {}) => fetch(`${backend.url}${path}`, { ...init, headers: { cookie, ...(init.headers ?? {}) } });
	const layout = (await (await call('/api/layout')).json()) as { header: { projects: { name: string; organisationId: string; projectId: string }[] } };
	const project = layout.header.projects.find((p) => p.name === 'Riverside Tower');
	if (!project) throw new Error('the demo project is not visible');
	const form = new FormData();
	form.append('file', new Blob([new Uint8Array(pdfWithLines([['DRAWING NO: V-100']]))], { type: 'application/pdf' }), 'V-100.pdf');
	const key = `documents/desktop${Date.now()}-V-100.pdf`;
	const stored = await call(`/api/files/storage?key=${encodeURIComponent(key)}&projectId=${project.projectId}&organisationId=${project.organisationId}`, { method: 'POST', body: form });
	expect(stored.status).toBe(200);
	const { documentId } = (await stored.json()) as { documentId: string };
	const created = await call('/api/documents/register/create', {
		method: 'POST',
		headers: { 'Content-Type': 'application/json' },
		body: JSON.stringify({ documentId, documentNumber: 'V-100', title: 'Desktop sheet', revision: '1', organisationId: project.organisationId, registered: 1 })
	});
	expect(created.ok).toBe(true);
	const annotations = async () => ((await (await call(`/api/documents/${documentId}/annotations`)).json()) as { data: { annotationType: string; annotationData: { width: number } }[] }).data;
	return { project, documentId, annotations };
}

/** The viewport position of a point of page 1's markup layer, in fractions of the layer. */
function layerPoint(shell: DrivenShell, fx: number, fy: number): Promise<{ x: number; y: number } | null> {
	return shell.session.executeScript<{ x: number; y: number } | null>(
		`const frame = document.querySelector('iframe[title="PDF document"]');
		 const layer = frame?.contentDocument?.querySelector('.page[data-page-number="1"] svg.markup-layer');
		 if (!layer) return null;
		 const outer = frame.getBoundingClientRect();
		 const inner = layer.getBoundingClientRect();
		 if (inner.width === 0) return null;
		 return { x: outer.left + inner.left + inner.width * arguments[0], y: outer.top + inner.top + inner.height * arguments[1] };`,
		[fx, fy]
	);
}

test.describe('the viewer on the desktop', () => {
	test.describe.configure({ timeout: 180_000 });
	const ctx = useBackendAndDesktop();

	test('a registered PDF opens in the viewer and takes a drawn rectangle', async () => {
		const { project, documentId, annotations } = await registeredPdf(ctx.backend);
		const shell = await startDrivenShell({ desktop: ctx.fx.desktop, profile: ctx.fx.profile, env: { OSTREL_BACKEND_URL: ctx.backend.url } });
		try {
			const { session } = shell;
			await waitFor(async () => (await pathOf(shell)) === '/auth', 20_000);
			await session.sendKeys(await session.findElement('#email'), 'admin@ostrel.test');
			await session.sendKeys(await session.findElement('#password'), PASSWORD);
			await session.click(await session.findElement('button[type=submit]'));
			await waitFor(async () => (await pathOf(shell)) === '/dashboard', 40_000);

			const viewer = `/${project.organisationId}/${project.projectId}/documents/view`;
			// Right after signing in the frame may still move on its own; follow the link again
			// until the viewer's page is drawn.
			await waitFor(async () => {
				if ((await pathOf(shell)) !== viewer) await openInApp(shell, `${viewer}?ids=${documentId}`);
				return waitFor(() => layerPoint(shell, 0.5, 0.5), 15_000).then(
					() => true,
					() => false
				);
			}, 90_000);

			await session.executeScript(`document.querySelector('button[aria-label="Rectangle (R)"]').click();`);
			const from = (await layerPoint(shell, 0.2, 0.04))!;
			const to = (await layerPoint(shell, 0.45, 0.12))!;
			const inner = await session.executeScript<{ width: number; height: number }>('return { width: innerWidth, height: innerHeight };');
			// The drag must lie in the window: the top of the page is shown first.
			expect(to.y).toBeLessThan(inner.height);
			await session.mouseActions([
				{ type: 'pointerMove', x: from.x, y: from.y },
				{ type: 'pointerDown', button: 0 },
				{ type: 'pointerMove', x: (from.x + to.x) / 2, y: (from.y + to.y) / 2, duration: 100 },
				{ type: 'pointerMove', x: to.x, y: to.y, duration: 100 },
				{ type: 'pointerUp', button: 0 }
			]);

			await waitFor(
				() => session.executeScript<boolean>(`return !!document.querySelector('iframe[title="PDF document"]').contentDocument.querySelector('svg.markup-layer g[data-type="rectangle"]');`),
				20_000
			);
			const saved = await annotations();
			expect(saved.map((a) => a.annotationType)).toEqual(['rectangle']);
			expect(saved[0].annotationData.width).toBeCloseTo(0.25, 1);
		} finally {
			await shell.close();
		}
	});
});
