// Document fixtures made through the API, so that a test starts from the screen it is about.
import { expect, type Page } from '@playwright/test';
import type { projectByName } from './demo';
import { pdfWithLines } from './documents-files';

type Project = Awaited<ReturnType<typeof projectByName>>;

/** The project's document lists, without which the upload screen shows only its setup card. */
export async function documentSettings(page: Page, baseUrl: string, project: Project): Promise<void> {
	for (const list of ['document-types', 'document-statuses', 'document-disciplines']) {
		// A second call finds the lists made already; either way they exist afterwards.
		await page.request.post(`${baseUrl}/api/projects/${project.projectId}/documents/templates/${list}/defaults`, { data: { organisationId: project.organisationId } });
	}
}

/** A registered document made through the API, so that a test starts from the register. */
export async function registeredDocument(page: Page, baseUrl: string, project: Project, number: string, revisionDate?: string, register = true): Promise<string> {
	const uploadId = `t${Date.now()}${Math.random().toString(36).slice(2, 8)}`;
	const key = `documents/${uploadId}-${number}.pdf`;
	const query = `key=${encodeURIComponent(key)}&projectId=${project.projectId}&organisationId=${project.organisationId}`;
	const stored = await page.request.post(`${baseUrl}/api/files/storage?${query}`, {
		multipart: { file: { name: `${number}.pdf`, mimeType: 'application/pdf', buffer: pdfWithLines([[number]]) } }
	});
	expect(stored.status()).toBe(200);
	const { documentId } = (await stored.json()) as { documentId: string };
	const created = await page.request.post(`${baseUrl}/api/documents/register/create`, {
		data: { documentId, documentNumber: number, title: `Sheet ${number}`, revision: '1', discipline: 'General', organisationId: project.organisationId }
	});
	expect(created.ok()).toBe(true);
	if (revisionDate) {
		const saved = await page.request.post(`${baseUrl}/api/documents/register`, { data: { id: documentId, documentNumber: number, revisionDate } });
		expect((await saved.json()).type).toBe('success');
	}
	if (register) {
		const registered = await page.request.post(`${baseUrl}/api/documents/register-status`, { data: { documentIds: [documentId] } });
		expect((await registered.json()).type).toBe('success');
	}
	return documentId;
}
