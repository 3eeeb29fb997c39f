#!/usr/bin/env node
// Retained heap of the viewer screen across opening and closing PDF tabs: one document stays
// open as the anchor; each round opens another registered PDF in a new tab through the
// screen's own "+" and document selector, waits for the viewer frame, and closes the tab.
//   tabs.mjs BASE_URL TABS
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(fileURLToPath(new URL('../../e2e/package.json', import.meta.url)));
const { chromium } = require('playwright-core');

const [base, tabsText] = process.argv.slice(2);
const rounds = Number(tabsText ?? 20);

/** A one-page PDF with a line of text. */
function pdf(text) {
	const stream = `BT /F1 24 Tf 72 700 Td (${text}) Tj ET`;
	const objects = [
		'<< /Type /Catalog /Pages 2 0 R >>',
		'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
		'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
		`<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
		'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'
	];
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

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--no-first-run'] });
try {
	const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
	const api = context.request;
	const login = await api.post(`${base}/api/auth/login`, { data: { email: 'admin@ostrel.test', password: 'Ostrel-demo-1' } });
	if (!login.ok()) throw new Error(`sign-in failed: ${login.status()}`);
	const layout = await (await api.get(`${base}/api/layout`)).json();
	const project = layout.header.projects.find((entry) => entry.name === 'Riverside Tower');
	for (const list of ['document-types', 'document-statuses', 'document-disciplines']) {
		await api.post(`${base}/api/projects/${project.projectId}/documents/templates/${list}/defaults`, { data: { organisationId: project.organisationId } });
	}
	const ids = [];
	for (let i = 0; i <= rounds; i++) {
		const number = `BV-${String(i).padStart(3, '0')}`;
		const key = `documents/bench${Date.now()}${i}-${number}.pdf`;
		const query = `key=${encodeURIComponent(key)}&projectId=${project.projectId}&organisationId=${project.organisationId}`;
		const stored = await api.post(`${base}/api/files/storage?${query}`, { multipart: { file: { name: `${number}.pdf`, mimeType: 'application/pdf', buffer: pdf(number) } } });
		const { documentId } = await stored.json();
		await api.post(`${base}/api/documents/register/create`, {
			data: { documentId, documentNumber: number, title: `Bench ${number}`, revision: '1', discipline: 'General', organisationId: project.organisationId }
		});
		await api.post(`${base}/api/documents/register-status`, { data: { documentIds: [documentId] } });
		ids.push({ documentId, number });
	}

	const page = await context.newPage();
	const cdp = await context.newCDPSession(page);
	const retained = async () => {
		// Twice: the first pass frees what finalisers release.
		await cdp.send('HeapProfiler.collectGarbage');
		await cdp.send('HeapProfiler.collectGarbage');
		return (await cdp.send('Runtime.getHeapUsage')).usedSize;
	};
	const [anchor, ...others] = ids;
	await page.goto(`${base}/${project.organisationId}/${project.projectId}/documents/view?ids=${anchor.documentId}`);
	await page.locator(`[data-document-pane="${anchor.documentId}"] iframe`).waitFor();

	let first = 0;
	let middle = 0;
	let last = 0;
	let firstCounters = null;
	// Compiled code and the browser's bounded buffers (performance entries, the inspector's
	// network records) grow over the first rounds whatever the page does.
	const WARM_ROUNDS = 5;
	let warm = 0;
	for (const [round, { documentId, number }] of others.entries()) {
		await page.getByRole('button', { name: 'New Tab' }).click();
		await page.getByPlaceholder('Search documents...').fill(number);
		await page.getByRole('option', { name: `${number} - Bench ${number}` }).click();
		await page.locator(`[data-document-pane="${documentId}"] iframe`).waitFor();
		// Let the frame load and draw its page before it is closed again.
		await page.waitForTimeout(1500);
		await page.locator(`[data-viewer-tab="${documentId}"]`).getByRole('button', { name: 'Close tab' }).click();
		await page.locator(`[data-viewer-tab="${documentId}"]`).waitFor({ state: 'detached' });
		await page.waitForTimeout(300);
		const now = await retained();
		if (round === 0) {
			first = now;
			firstCounters = await cdp.send('Memory.getDOMCounters');
		}
		if (round === Math.floor(others.length / 2) - 1) middle = now;
		if (round === WARM_ROUNDS - 1) warm = now;
		last = now;
	}
	const mb = (bytes) => (bytes / 1048576).toFixed(1);
	const ratio = last / first;
	console.log(`viewer tabs: retained heap after the first close ${mb(first)} MB, after close ${Math.floor(others.length / 2)} ${mb(middle)} MB, after close ${others.length} ${mb(last)} MB`);
	// A leak grows with every tab; warming up (compiled code, caches) levels off by the middle.
	console.log(`second half growth: ${mb(last - middle)} MB`);
	console.log(`ratio: ${ratio.toFixed(2)}x; target <= 1.10x: ${ratio <= 1.1 ? 'met' : 'NOT met'}`);
	// A leaked frame keeps its document, its nodes and its listeners: these counts grow with it.
	console.log(`against close ${WARM_ROUNDS} (warmed up): ${(last / warm).toFixed(2)}x`);
	const lastCounters = await cdp.send('Memory.getDOMCounters');
	const counts = (c) => `${c.documents} documents, ${c.nodes} nodes, ${c.jsEventListeners} listeners`;
	console.log(`DOM after the first close: ${counts(firstCounters)}; after the last: ${counts(lastCounters)}`);
} finally {
	await browser.close();
}
