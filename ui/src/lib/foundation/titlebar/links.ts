// Which link clicks open a background tab instead of navigating.

export interface BackgroundTabRequest {
	/** Path and query inside the application. */
	url: string;
	/** The link's trimmed text; empty when the link has none. */
	title: string;
}

type PointerClick = Pick<MouseEvent, 'type' | 'button' | 'ctrlKey' | 'metaKey' | 'target'>;

function asksForBackgroundTab(event: PointerClick): boolean {
	if (event.type === 'click') return event.button === 0 && (event.ctrlKey || event.metaKey);
	return event.type === 'auxclick' && event.button === 1;
}

// Compared by scheme and host: the shell's custom scheme has an opaque `URL.origin` ("null").
function sameOrigin(a: URL, b: URL): boolean {
	return a.protocol === b.protocol && a.host === b.host;
}

function linkOf(target: EventTarget | null): HTMLAnchorElement | null {
	if (!(target instanceof Element)) return null;
	return target.closest<HTMLAnchorElement>('a[href]');
}

/** The tab a Ctrl/Cmd-click or middle click asks for, or null when the click stays a click. */
export function backgroundTabRequest(event: PointerClick, page: URL): BackgroundTabRequest | null {
	if (!asksForBackgroundTab(event)) return null;
	const link = linkOf(event.target);
	if (!link) return null;
	let target: URL;
	try {
		target = new URL(link.getAttribute('href') ?? '', page);
	} catch {
		return null;
	}
	if (!sameOrigin(target, page)) return null;
	return { url: target.pathname + target.search, title: (link.textContent ?? '').trim() };
}
