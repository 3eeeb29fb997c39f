// What the viewer benches share: PDF files built in memory, the browser, a context signed in to
// the demo project with its document lists set up, and PDFs stored and registered in it.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(fileURLToPath(new URL('../../e2e/package.json', import.meta.url)));
export const { chromium, request } = require('playwright-core');

const PASSWORD = 'Ostrel-demo-1';

/** A PDF file of the given objects (object 1 the catalogue), uncompressed, with its cross-reference table. */
export function pdfFile(objects) {
	let body = '%PDF-1.4\n';
	const offsets = [];
	objects.forEach((object, index) => {
		offsets.push(body.length);
		body += `${index + 1} 0 obj\n${object}\nendobj\n`;
	});
	const xref = body.length;
	body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('')}`;
	body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
	return Buffer.from(body, 'latin1');
}

/** A one-page PDF with a line of text; `size` is the page's width and height in points. */
export function textPdf(text, size = [612, 792]) {
	const stream = `BT /F1 24 Tf 72 700 Td (${text}) Tj ET`;
	return pdfFile([
		'<< /Type /Catalog /Pages 2 0 R >>',
		'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
		`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${size[0]} ${size[1]}] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>`,
		`<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
		'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'
	]);
}

/** Headless Chromium from the system, with the given extra switches. */
export function launch(extraArgs = []) {
	return chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--no-first-run', ...extraArgs] });
}

/** Signs the request context in as the demo administrator; the demo project, its document lists set up. */
export async function demoProject(api, base) {
	const login = await api.post(`${base}/api/auth/login`, { data: { email: 'admin@ostrel.test', password: PASSWORD } });
	if (!login.ok()) throw new Error(`sign-in failed: ${login.status()}`);
	const layout = await (await api.get(`${base}/api/layout`)).json();
	const project = layout.header.projects.find((entry) => entry.name === 'Riverside Tower');
	if (!project) throw new Error('the demo project is not visible');
	for (const list of ['document-types', 'document-statuses', 'document-disciplines']) {
		await api.post(`${base}/api/projects/${project.projectId}/documents/templates/${list}/defaults`, { data: { organisationId: project.organisationId } });
	}
	return project;
}

/**
 * Stores a PDF in the project and creates its register entry; `registered` also moves it into
 * the register proper (the document lists of the viewer offer only registered documents).
 */
export async function registerPdf(api, base, project, { number, title, buffer, registered = false }) {
	const key = `documents/bench${Date.now()}${Math.random().toString(36).slice(2, 6)}-${number}.pdf`;
	const query = `key=${encodeURIComponent(key)}&projectId=${project.projectId}&organisationId=${project.organisationId}`;
	const stored = await api.post(`${base}/api/files/storage?${query}`, { multipart: { file: { name: `${number}.pdf`, mimeType: 'application/pdf', buffer } } });
	if (!stored.ok()) throw new Error(`storing ${number} failed: ${stored.status()}`);
	const { documentId } = await stored.json();
	const created = await api.post(`${base}/api/documents/register/create`, {
		data: { documentId, documentNumber: number, title, revision: '1', discipline: 'General', organisationId: project.organisationId }
	});
	if (!created.ok()) throw new Error(`registering ${number} failed: ${created.status()}`);
	if (registered) {
		const moved = await api.post(`${base}/api/documents/register-status`, { data: { documentIds: [documentId] } });
		if (!moved.ok()) throw new Error(`moving ${number} into the register failed: ${moved.status()}`);
	}
	return documentId;
}
