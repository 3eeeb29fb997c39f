// The organisations and projects the user can see, refreshed from the backend's header data.
import { apiFetch } from '../api';
import type { HeaderData, HeaderOrganisation, HeaderProject } from '../session/types';
import { newerLogo } from './logo';

export interface OrganisationWithProjects extends HeaderOrganisation {
	projects: HeaderProject[];
}

function group(organisations: HeaderOrganisation[], projects: HeaderProject[]): OrganisationWithProjects[] {
	return organisations.map((organisation) => ({
		...organisation,
		projects: projects.filter((project) => project.organisationId === organisation.id)
	}));
}

class ProjectsStore {
	projects = $state<HeaderProject[]>([]);
	organisations = $state<OrganisationWithProjects[]>([]);

	/** Fresh header data replaces the lists; a just-uploaded logo is kept. */
	fill(header: Pick<HeaderData, 'organisations' | 'projects'>): void {
		const projects = header.projects.map((project) => ({
			...project,
			logo: newerLogo(this.projects.find((p) => p.projectId === project.projectId)?.logo, project.logo)
		}));
		const organisations = header.organisations.map((organisation) => ({
			...organisation,
			logo: newerLogo(this.organisations.find((o) => o.id === organisation.id)?.logo, organisation.logo)
		}));
		this.projects = projects;
		this.organisations = group(organisations, projects);
	}

	updateProject(projectId: string, fields: Partial<HeaderProject>): void {
		this.projects = this.projects.map((p) => (p.projectId === projectId ? { ...p, ...fields } : p));
		this.organisations = group(this.organisations, this.projects);
	}

	updateOrganisation(id: string, fields: Partial<HeaderOrganisation>): void {
		this.organisations = group(
			this.organisations.map((o) => (o.id === id ? { ...o, ...fields } : o)),
			this.projects
		);
	}

	async refresh(): Promise<void> {
		const header = await fetchHeaderData();
		if (!header) throw new Error('Failed to refresh projects data');
		this.fill(header);
	}

	async refreshLogos(): Promise<void> {
		try {
			const header = await fetchHeaderData();
			if (!header) throw new Error('header data unavailable');
			for (const p of header.projects) this.updateProject(p.projectId, { logo: p.logo });
			for (const o of header.organisations) this.updateOrganisation(o.id, { logo: o.logo });
		} catch (error) {
			console.error('[Projects Store] logo refresh failed', error);
		}
	}
}

async function fetchHeaderData(): Promise<Pick<HeaderData, 'organisations' | 'projects'> | null> {
	try {
		const response = await apiFetch('/api/projects/info/header-data');
		if (!response.ok) return null;
		const reply = (await response.json()) as Partial<HeaderData>;
		if (!Array.isArray(reply.organisations) || !Array.isArray(reply.projects)) return null;
		return { organisations: reply.organisations, projects: reply.projects };
	} catch {
		return null;
	}
}

export const projectsStore = new ProjectsStore();
