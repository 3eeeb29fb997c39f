// Records of the document screens as the backend delivers them.

export type { PersonChip as DocumentAuthor } from '$lib/components/people/person';
import type { PersonChip as DocumentAuthor } from '$lib/components/people/person';

/** One revision of one document, as the register lists it. */
export interface RegisterRow {
	id: string;
	documentNumber: string;
	documentName: string;
	fileName: string;
	revision: string;
	status: string;
	discipline: string;
	type: string;
	dateModified: string;
	dateCreated: string;
	revisionDate: string | null;
	createdBy?: string;
	size?: number | null;
	author?: DocumentAuthor | null;
	organisation?: string | null;
	organisationId?: string | null;
	projectId?: string;
	hasMail?: boolean;
	isOlderRevision?: boolean;
	obsolete?: number;
	contentType?: string;
	hasThumbnail?: boolean;
	thumbnailStorageKey?: string;
	thumbnailGeneratedAt?: string;
}

export interface RevisionEntry {
	documentId: string;
	revision: string;
	revisionDate: string | null;
	hasMail?: boolean;
}

export type RevisionHistory = Record<string, RevisionEntry[] | undefined>;

export interface DocumentStatus {
	id?: string;
	name: string;
	documentStatusStyle?: string | null;
}

export type { OptionEntry } from '$lib/components/ui/option-entry';
import type { OptionEntry } from '$lib/components/ui/option-entry';

export interface OptionLists {
	documentTypes: OptionEntry[];
	documentStatuses: OptionEntry[];
	documentDisciplines: OptionEntry[];
}

export interface ProjectOrganisation {
	id: string;
	name: string;
}

/** The editable metadata of one document, as GET /api/documents/{id} answers it. */
export interface DocumentFormData {
	id: string;
	documentId: string;
	documentNumber: string;
	title: string;
	typeId: string | null;
	revision: string;
	revisionDate: string | null;
	statusId: string | null;
	disciplineId: string | null;
	authorOrganisationId: string | null;
	notes: string;
	fileName: string;
	contentLength?: number;
	contentType?: string;
}
