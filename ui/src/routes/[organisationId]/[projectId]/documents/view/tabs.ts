// The viewer screen's tabs and address state: which documents are open, in which order, which
// one is shown, and the split view.
import type { ViewerDocument, ViewerRegisterEntry } from '$lib/components/document-viewer/types';

export interface ViewState {
	ids: string[];
	activeTab: number;
	split: { left: string; right: string } | null;
}

const TAB_LABEL_LIMIT = 30;

export function readViewState(params: URLSearchParams): ViewState {
	const ids = (params.get('ids') ?? '')
		.split(',')
		.map((id) => id.trim())
		.filter((id, index, all) => id !== '' && all.indexOf(id) === index);
	const asked = Number.parseInt(params.get('activeTab') ?? '0', 10);
	const activeTab = Number.isFinite(asked) && asked >= 0 && asked < ids.length ? asked : 0;
	const left = params.get('splitLeft') ?? '';
	const right = params.get('splitRight') ?? '';
	// Both sides must be open documents, else the view is single.
	const split = params.get('viewMode') === 'split' && ids.includes(left) && ids.includes(right) && left !== right ? { left, right } : null;
	return { ids, activeTab, split };
}

export function writeViewState(state: ViewState): string {
	const params = new URLSearchParams();
	params.set('ids', state.ids.join(','));
	if (state.activeTab > 0) params.set('activeTab', String(state.activeTab));
	if (state.split) {
		params.set('viewMode', 'split');
		params.set('splitLeft', state.split.left);
		params.set('splitRight', state.split.right);
	}
	// Commas separate ids; keep them readable.
	return params.toString().replace(/%2C/g, ',');
}

/** Closes the tab at `index`; null when no tab is left. */
export function closeTab(state: ViewState, index: number): ViewState | null {
	if (index < 0 || index >= state.ids.length) return state;
	const closed = state.ids[index];
	const ids = state.ids.filter((_, i) => i !== index);
	if (ids.length === 0) return null;
	let activeTab: number;
	if (index === state.activeTab) activeTab = Math.min(index, ids.length - 1);
	else activeTab = state.activeTab > index ? state.activeTab - 1 : state.activeTab;
	const split = state.split && (state.split.left === closed || state.split.right === closed) ? null : state.split;
	return { ids, activeTab, split };
}

/**
 * Moves the tab at `from` so that it lands before (or, with `after`, behind) the tab at
 * `target`. The shown document stays shown.
 */
export function moveTab(state: ViewState, from: number, target: number, after: boolean): ViewState {
	if (from === target || from < 0 || from >= state.ids.length || target < 0 || target >= state.ids.length) return state;
	const activeId = state.ids[state.activeTab];
	const moved = state.ids[from];
	const rest = state.ids.filter((_, i) => i !== from);
	const at = rest.indexOf(state.ids[target]) + (after ? 1 : 0);
	const ids = [...rest.slice(0, at), moved, ...rest.slice(at)];
	return { ...state, ids, activeTab: ids.indexOf(activeId) };
}

/** Opens a document: an open one is activated, another is appended and activated. */
export function openDocument(state: ViewState, id: string): ViewState {
	const at = state.ids.indexOf(id);
	if (at >= 0) return { ...state, activeTab: at };
	return { ...state, ids: [...state.ids, id], activeTab: state.ids.length };
}

/** Replaces the document of the tab at `index`; an already open one is activated instead. */
export function replaceDocument(state: ViewState, index: number, id: string): ViewState {
	if (state.ids.includes(id) || index < 0 || index >= state.ids.length) return openDocument(state, id);
	const old = state.ids[index];
	const ids = state.ids.map((existing, i) => (i === index ? id : existing));
	const split = state.split && { left: state.split.left === old ? id : state.split.left, right: state.split.right === old ? id : state.split.right };
	return { ...state, ids, activeTab: index, split };
}

export function cut(text: string, limit = TAB_LABEL_LIMIT): string {
	return text.length > limit ? `${text.slice(0, limit)}...` : text;
}

/** "{number} - {title}", else the number, the title or the file name, cut to 30 characters. */
export function tabLabel(register: ViewerRegisterEntry | undefined, document: ViewerDocument | undefined): string {
	const number = register?.documentNumber?.trim() ?? '';
	const title = register?.title?.trim() ?? '';
	const text = number && title ? `${number} - ${title}` : number || title || document?.fileName || '';
	return cut(text);
}

/** The document selector's text for a document. */
export function selectorLabel(register: ViewerRegisterEntry | undefined, document: ViewerDocument | undefined): string {
	if (!register) return document?.fileName ?? '';
	const number = register.documentNumber?.trim() || 'No Number';
	const title = register.title?.trim() || document?.fileName || 'Untitled';
	return `${number} - ${title}`;
}

export interface ProjectDocument {
	id: string;
	documentNumber?: string | null;
	documentName?: string | null;
	fileName?: string | null;
}

export type ProjectDocumentGroups = Record<string, ProjectDocument[] | undefined>;

export function flattenGroups(groups: ProjectDocumentGroups): ProjectDocument[] {
	return Object.values(groups).flatMap((list) => list ?? []);
}

/** The document before or after `id` in the project's list, wrapping round; null when there is nowhere to go. */
export function neighbour(list: readonly ProjectDocument[], id: string | undefined, step: 1 | -1): string | null {
	if (list.length <= 1) return null;
	const at = list.findIndex((entry) => entry.id === id);
	if (at < 0) return list[step === 1 ? 0 : list.length - 1].id;
	return list[(at + step + list.length) % list.length].id;
}

/** The split divider's place, as a share of the width, kept between 20 % and 80 %. */
export function splitShare(pointerX: number, left: number, width: number): number {
	if (width <= 0) return 0.5;
	return Math.min(0.8, Math.max(0.2, (pointerX - left) / width));
}
