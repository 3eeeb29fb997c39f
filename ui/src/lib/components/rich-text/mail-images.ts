import { apiFetch } from '$lib/foundation/api';
import type { StoredImage } from './pasted-image';

/** Stores an image pasted into a mail body and answers with its address. */
export async function uploadMailImage(file: File, projectId: string, organisationId: string): Promise<StoredImage> {
	const form = new FormData();
	form.append('file', file, file.name || 'image');
	const query = `projectId=${encodeURIComponent(projectId)}&organisationId=${encodeURIComponent(organisationId)}`;
	const response = await apiFetch(`/api/mail/images?${query}`, { method: 'POST', body: form });
	if (!response.ok) throw new Error(`Image upload failed: ${response.status}`);
	const reply = (await response.json()) as { url?: unknown; name?: unknown };
	if (typeof reply.url !== 'string' || reply.url === '') throw new Error('Image upload gave no address');
	return { url: reply.url, name: typeof reply.name === 'string' ? reply.name : null };
}
