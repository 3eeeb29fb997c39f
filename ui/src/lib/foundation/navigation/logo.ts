import { resolveApiUrl } from '../api';

export type LogoKind = 'organisation' | 'project';

const IMAGE_PATH: Record<LogoKind, string> = {
	organisation: '/api/organisations/image/',
	project: '/api/projects/image/'
};

/** The backend path (or outside address) of a stored logo before `resolveApiUrl`, or null when an icon is drawn instead. */
export function logoPath(value: string | null | undefined, kind: LogoKind): string | null {
	if (!value || value === 'Building') return null;
	if (value.startsWith('organisations/') || value.startsWith('projects/')) return IMAGE_PATH[kind] + value;
	return value;
}

/** The address of a stored logo, or null when an icon is drawn instead. */
export function logoUrl(value: string | null | undefined, kind: LogoKind): string | null {
	const path = logoPath(value, kind);
	return path === null || path.startsWith('http') ? path : resolveApiUrl(path);
}

/** A logo just uploaded carries "?t=" and wins over the older value the header still holds. */
export function newerLogo(current: string | null | undefined, incoming: string | null | undefined): string | null | undefined {
	return current?.includes('?t=') ? current : incoming;
}
