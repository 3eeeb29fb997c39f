// Ids of the demo data, read through the API as the signed-in user of the page.
import type { Page } from '@playwright/test';

interface HeaderProject {
	projectId: string;
	organisationId: string;
	name: string;
}

export async function projectByName(page: Page, baseUrl: string, name: string): Promise<HeaderProject> {
	const reply = await page.request.get(`${baseUrl}/api/layout`);
	const body = (await reply.json()) as { header: { projects: HeaderProject[] } };
	const project = body.header.projects.find((p) => p.name === name);
	if (!project) throw new Error(`${name} is not visible to this user`);
	return project;
}
