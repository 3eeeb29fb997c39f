// The markup calls of the backend. Failures are returned, not thrown, so the viewer can log
// them and redraw from the server's list.
import { sendJson } from '$lib/foundation/api';
import { readAnnotations, type Annotation, type AnnotationData, type NewAnnotation } from './markup-model';

const base = (documentId: string) => `/api/documents/${encodeURIComponent(documentId)}/annotations`;

/** The document's annotations; a failure leaves the list empty. */
export async function loadAnnotations(documentId: string): Promise<Annotation[]> {
	try {
		const { ok, reply } = await sendJson('GET', base(documentId));
		return ok ? readAnnotations(reply.data) : [];
	} catch {
		return [];
	}
}

async function succeeded(call: Promise<{ ok: boolean }>): Promise<boolean> {
	try {
		return (await call).ok;
	} catch {
		return false;
	}
}

export function createAnnotation(annotation: NewAnnotation): Promise<boolean> {
	return succeeded(sendJson('POST', base(annotation.documentId), { ...annotation }));
}

export function updateAnnotation(documentId: string, id: string, annotationData: AnnotationData, content?: string): Promise<boolean> {
	const body: Record<string, unknown> = { annotationData };
	if (content !== undefined) body.content = content;
	return succeeded(sendJson('PUT', `${base(documentId)}/${encodeURIComponent(id)}`, body));
}

export function deleteAnnotation(documentId: string, id: string): Promise<boolean> {
	return succeeded(sendJson('DELETE', `${base(documentId)}/${encodeURIComponent(id)}`));
}

/** Number → document id for the numbers found in the project. Throws when the call fails. */
export async function findByNumber(projectId: string, documentNumbers: string[]): Promise<Record<string, string>> {
	const { ok, reply } = await sendJson('POST', '/api/documents/find-by-number', { projectId, documentNumbers });
	if (!ok || !reply.results || typeof reply.results !== 'object') throw new Error('lookup failed');
	const out: Record<string, string> = {};
	for (const [number, value] of Object.entries(reply.results as Record<string, unknown>)) {
		const id = (value as { id?: unknown } | null)?.id;
		if (typeof id === 'string') out[number] = id;
	}
	return out;
}
