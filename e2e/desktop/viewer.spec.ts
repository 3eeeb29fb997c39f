import { expect, test } from '@playwright/test';
import type { Backend } from '../lib/backend';
import { blockIfc, pdfWithLines } from '../browser/support/documents-files';
import { useBackendAndDesktop, startDrivenShell, waitFor, pathOf, openInApp, signInOnPage, type BackendAndDesktop, type DrivenShell } from './lib';

// The viewer screen in the real shell. A registered PDF: the bytes come through the shell's HTTP
// facility as an object URL, the viewer page from the shell's own files, and one rectangle drawn
// with the real mouse is stored on the backend. A registered IFC model: drawn with WebGL by the
// web view under the test display's software GL.

const PASSWORD = 'Ostrel-demo-1';

/** Signs in beside the shell and registers a file in the demo project. */
async function registeredFile(backend: Backend, file: { name: string; type: string; bytes: Buffer; number: string; title: string }) {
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
	form.append('file', new Blob([new Uint8Array(file.bytes)], { type: file.type }), file.name);
	const key = `documents/desktop${Date.now()}-${file.name}`;
	const stored = await call(`/api/files/storage?key=${encodeURIComponent(key)}&projectId=${project.projectId}&organisationId=${project.organisationId}`, { method: 'POST', body: form });
	expect(stored.status).toBe(200);
	const { documentId } = (await stored.json()) as { documentId: string };
	const created = await call('/api/documents/register/create', {
		method: 'POST',
		headers: { 'Content-Type': 'application/json' },
		body: JSON.stringify({ documentId, documentNumber: file.number, title: file.title, revision: '1', organisationId: project.organisationId, registered: 1 })
	});
	expect(created.ok).toBe(true);
	const annotations = async () => ((await (await call(`/api/documents/${documentId}/annotations`)).json()) as { data: { annotationType: string; annotationData: { width: number } }[] }).data;
	return { project, documentId, annotations };
}

/** Starts the shell and signs in through its own sign-in page, unless its kept session still holds. */
async function signedInShell(ctx: BackendAndDesktop): Promise<DrivenShell> {
	const shell = await startDrivenShell({ desktop: ctx.fx.desktop, profile: ctx.fx.profile, env: { OSTREL_BACKEND_URL: ctx.backend.url } });
	try {
		const { session } = shell;
		// A shell started before in this profile kept its session and reopens its last page.
		const first = await waitFor(async () => {
			const path = await pathOf(shell);
			return path === '/auth' || path === '/dashboard' || path.includes('/documents/') ? path : null;
		}, 20_000);
		if (first !== '/auth') return shell;
		await signInOnPage(shell);
		return shell;
	} catch (error) {
		await shell.close();
		throw error;
	}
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
		const { project, documentId, annotations } = await registeredFile(ctx.backend, { name: 'V-100.pdf', type: 'application/pdf', bytes: pdfWithLines([['DRAWING NO: V-100']]), number: 'V-100', title: 'Desktop sheet' });
		const shell = await signedInShell(ctx);
		try {
			const { session } = shell;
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

	test('an IFC model opens in the model viewer and is drawn with WebGL', async () => {
		const { project, documentId } = await registeredFile(ctx.backend, { name: 'block.ifc', type: 'application/octet-stream', bytes: blockIfc(), number: 'M-100', title: 'Desktop model' });
		const shell = await signedInShell(ctx);
		try {
			const { session } = shell;
			const viewer = `/${project.organisationId}/${project.projectId}/documents/view`;
			const state = () => session.executeScript<string | null>(`return document.querySelector('[data-model-viewer]')?.getAttribute('data-model-viewer') ?? null;`);
			// The parser and the 3D engine take a while to load and start on a busy machine; polls
			// are spaced so as not to hold up the page's own thread. Errors are recorded in the app's
			// document, which in-app moves keep: right after signing in it may still be replaced, and
			// then the viewer is opened afresh under a new recorder.
			const settled = await waitFor(
				async () => {
					const path = await pathOf(shell);
					const recording = await session.executeScript<boolean>(
						`if (window.__pageErrors) return true;
						 window.__pageErrors = [];
						 addEventListener('error', (e) => window.__pageErrors.push(String(e.message || e.error)));
						 addEventListener('unhandledrejection', (e) => window.__pageErrors.push(String(e.reason && e.reason.message ? e.reason.message : e.reason)));
						 return false;`
					);
					if (!recording && path === viewer) await openInApp(shell, '/dashboard');
					if (!recording) return null;
					if (path !== viewer) {
						await openInApp(shell, `${viewer}?ids=${documentId}`);
						return null;
					}
					const now = await state();
					return now === 'ready' || now === 'error' ? now : null;
				},
				120_000,
				1000
			);
			const reason = await session.executeScript<string>(`return document.querySelector('[data-model-viewer] [role="alert"]')?.textContent ?? '';`);
			expect(`${settled} ${reason}`.trim()).toBe('ready');

			// A block seen whole covers a fair part of the view; an empty scene is one flat colour.
			const drawnShare = async () => {
				const shot = (await session.screenshot()).toString('base64');
				return session.executeAsyncScript<number>(
					`const [png, done] = arguments;
					 const box = document.querySelector('[data-model-canvas]').getBoundingClientRect();
					 const image = new Image();
					 image.onload = () => {
						 const scale = image.width / innerWidth;
						 const canvas = document.createElement('canvas');
						 canvas.width = Math.round(box.width * scale);
						 canvas.height = Math.round(box.height * scale);
						 const context = canvas.getContext('2d');
						 context.drawImage(image, box.left * scale, box.top * scale, canvas.width, canvas.height, 0, 0, canvas.width, canvas.height);
						 const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
						 let differing = 0;
						 for (let i = 0; i < data.length; i += 4) {
							 if (Math.abs(data[i] - data[0]) + Math.abs(data[i + 1] - data[1]) + Math.abs(data[i + 2] - data[2]) > 30) differing++;
						 }
						 done(differing / (data.length / 4));
					 };
					 image.onerror = () => done(-1);
					 image.src = 'data:image/png;base64,' + png;`,
					[shot]
				);
			};
			await waitFor(async () => ((await drawnShare()) > 0.02 ? true : null), 30_000, 500);

			// Nothing of the libraries lies over the model: the view holds its canvas alone.
			const overlaid = await session.executeScript<string[]>(
				`return [...document.querySelector('[data-model-canvas]').querySelectorAll('*')].filter((e) => !(e instanceof HTMLCanvasElement)).map((e) => e.outerHTML.slice(0, 120));`
			);
			expect(overlaid).toEqual([]);
			expect(await session.executeScript<string[]>('return window.__pageErrors;')).toEqual([]);
		} finally {
			await shell.close();
		}
	});
});
