import { sendJson, type Reply } from '../api';

export interface Favorite {
	id: string;
	name: string;
	url: string;
	description: string;
}

interface FavoritesReply extends Reply {
	data?: Favorite[] | Favorite;
}

/** A reply without `success` and `data` counts as a failure. */
function accepted(ok: boolean, reply: FavoritesReply): boolean {
	return ok && reply.success === true && reply.data !== undefined;
}

export async function loadFavorites(): Promise<Favorite[]> {
	const { ok, reply } = await sendJson<FavoritesReply>('GET', '/api/favorites');
	if (!accepted(ok, reply) || !Array.isArray(reply.data)) throw new Error('Failed to load favorites');
	return reply.data;
}

export async function addFavorite(favorite: Omit<Favorite, 'id'>): Promise<Favorite> {
	const { ok, reply } = await sendJson<FavoritesReply>('POST', '/api/favorites', { ...favorite });
	if (!accepted(ok, reply) || Array.isArray(reply.data)) throw new Error('Failed to add favorite');
	return reply.data as Favorite;
}

export async function deleteFavorite(id: string): Promise<void> {
	const { ok } = await sendJson('DELETE', `/api/favorites?id=${encodeURIComponent(id)}`);
	if (!ok) throw new Error('Failed to delete favorite');
}
