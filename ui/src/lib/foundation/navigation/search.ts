// The sidebar search: debounced, at least two characters, and a short list of recent texts.
import { prefixLink } from './sidebar-model';

export const SEARCH_CATEGORIES = ['directory', 'mail', 'documents', 'contracts', 'procurement', 'settings', 'tools', 'admin'] as const;
export type SearchCategory = (typeof SEARCH_CATEGORIES)[number];

export interface SearchResult {
	title: string;
	subtitle?: string;
	category: string;
	url: string;
	/** The URL is the app's own (a project, an organisation), not relative to the open one. */
	absolute?: boolean;
}

export type SearchResults = Partial<Record<SearchCategory, SearchResult[]>>;

export const SEARCH_DELAY_MS = 300;
export const MIN_QUERY_LENGTH = 2;
const RECENT_KEY = 'sidebar-search-recent';
const RECENT_LIMIT = 5;

/** The text goes to the front; an earlier copy is dropped; at most five are kept. */
export function withRecent(list: string[], text: string): string[] {
	return [text, ...list.filter((entry) => entry !== text)].slice(0, RECENT_LIMIT);
}

export function readRecent(storage: Storage = localStorage): string[] {
	try {
		const parsed: unknown = JSON.parse(storage.getItem(RECENT_KEY) ?? '[]');
		return Array.isArray(parsed) ? parsed.filter((entry): entry is string => typeof entry === 'string').slice(0, RECENT_LIMIT) : [];
	} catch {
		return [];
	}
}

export function saveRecent(text: string, storage: Storage = localStorage): string[] {
	const list = withRecent(readRecent(storage), text);
	storage.setItem(RECENT_KEY, JSON.stringify(list));
	return list;
}

export function isEmptyResults(results: SearchResults | null): boolean {
	return !results || SEARCH_CATEGORIES.every((category) => (results[category]?.length ?? 0) === 0);
}

/**
 * Runs `search` 300 ms after the last keystroke. Texts under two characters (trimmed) clear the
 * results at once; a failed search leaves the results as they were; an answer to an older text
 * than the latest is dropped.
 */
export class DebouncedSearch {
	private timer: ReturnType<typeof setTimeout> | undefined;
	private latest = '';

	constructor(
		private readonly search: (query: string) => Promise<SearchResults>,
		private readonly show: (results: SearchResults | null) => void
	) {}

	input(text: string): void {
		clearTimeout(this.timer);
		const query = text.trim();
		this.latest = query;
		if (query.length < MIN_QUERY_LENGTH) {
			this.show(null);
			return;
		}
		this.timer = setTimeout(() => void this.run(query), SEARCH_DELAY_MS);
	}

	dispose(): void {
		clearTimeout(this.timer);
	}

	private async run(query: string): Promise<void> {
		try {
			const results = await this.search(query);
			if (query === this.latest) this.show(results);
		} catch (error) {
			console.error('[Search]', error);
		}
	}
}

/** Where choosing a result goes: prefixed like a sidebar link, unless it names its own place. */
export function resultLink(result: Pick<SearchResult, 'url' | 'absolute'>, organisationId?: string, projectId?: string): string {
	return result.absolute ? result.url : prefixLink(result.url, organisationId, projectId);
}
