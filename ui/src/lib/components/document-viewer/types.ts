// What the document renderer is given, and where its bytes come from.

/** A stored file as the renderer shows it. */
export interface ViewerDocument {
	id: string;
	fileName: string;
	contentType?: string | null;
	contentLength?: number | null;
	storageKey?: string | null;
	documentId?: string | null;
	packageId?: string | null;
	isTenderFile?: boolean;
}

/** A register entry of the viewer screen's page data. */
export interface ViewerRegisterEntry {
	documentId: string;
	documentNumber?: string | null;
	title?: string | null;
	revision?: string | null;
}
