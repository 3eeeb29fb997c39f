import { resolveApiUrl } from '../api';

export type LogoKind = 'organisation' | 'project';

const IMAGE_PATH: Record<LogoKind, string> = {
	organisation: '/api/organisations/image/',
	project: '/api/projects/image/'
};

/** The address of a stored logo, or null when an icon is drawn instead. */
export function logoUrl(value: string | null | undefined, kind: LogoKind): string | null {
	if (!value || value === 'Building') return null;
	if (value.startsWith('http')) return value;
	if (value.startsWith('/api/organisations/image/') || value.startsWith('/api/projects/image/')) return resolveApiUrl(value);
	if (value.startsWith('organisations/') || value.startsWith('projects/')) return resolveApiUrl(IMAGE_PATH[kind] + value);
	return resolveApiUrl(value);
}

/** A logo just uploaded carries "?t=" and wins over the older value the header still holds. */
export function newerLogo(current: string | null | undefined, incoming: string | null | undefined): string | null | undefined {
	return current?.includes('?t=') ? current : incoming;
}
