import type { Editor, Range } from '@tiptap/core';

export interface SlashCommand {
	title: string;
	description: string;
	/** Extra words a search may match. */
	keywords: string;
	run: (editor: Editor, range: Range) => void;
}

const at = (editor: Editor, range: Range) => editor.chain().focus().deleteRange(range);

export const SLASH_COMMANDS: readonly SlashCommand[] = [
	{ title: 'Text', description: 'Plain paragraph text', keywords: 'paragraph p', run: (e, r) => at(e, r).setParagraph().run() },
	{ title: 'Heading 1', description: 'Large section heading', keywords: 'h1 title', run: (e, r) => at(e, r).setHeading({ level: 1 }).run() },
	{ title: 'Heading 2', description: 'Medium section heading', keywords: 'h2 subtitle', run: (e, r) => at(e, r).setHeading({ level: 2 }).run() },
	{ title: 'Heading 3', description: 'Small section heading', keywords: 'h3', run: (e, r) => at(e, r).setHeading({ level: 3 }).run() },
	{ title: 'Bullet List', description: 'A simple bulleted list', keywords: 'unordered ul point', run: (e, r) => at(e, r).toggleBulletList().run() },
	{ title: 'Numbered List', description: 'A list with numbers', keywords: 'ordered ol', run: (e, r) => at(e, r).toggleOrderedList().run() },
	{ title: 'Quote', description: 'A quotation', keywords: 'blockquote', run: (e, r) => at(e, r).toggleBlockquote().run() },
	{ title: 'Table', description: 'A table of three by three cells', keywords: 'grid', run: (e, r) => at(e, r).insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run() },
	{ title: 'Divider', description: 'A horizontal line', keywords: 'hr rule separator', run: (e, r) => at(e, r).setHorizontalRule().run() }
];

/** The commands whose title or keywords contain the typed words. */
export function matchingCommands(query: string, commands: readonly SlashCommand[] = SLASH_COMMANDS): SlashCommand[] {
	const search = query.trim().toLowerCase();
	return commands.filter((command) => `${command.title} ${command.keywords}`.toLowerCase().includes(search));
}

/**
 * The slash query being typed right before the cursor: a "/" at the start of the text block or
 * after white space, followed by word characters. `from` is where the slash stands.
 */
export function slashQueryBefore(textBefore: string, cursor: number): { query: string; range: Range } | null {
	const match = /(?:^|\s)\/([\w-]*)$/.exec(textBefore);
	if (!match) return null;
	const query = match[1];
	return { query, range: { from: cursor - query.length - 1, to: cursor } };
}
