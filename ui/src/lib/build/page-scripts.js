// Moves the scripts written inline into the built pages (the framework's start-up script, and
// any a page writes out itself) into files beside their pages. The app's content security
// policy allows scripts from its own files only, so an inline script would never run; a
// blocking `<script src>` in the same place runs at the same moment in the page's parse.
//
// The file sits in the page's own folder so that relative addresses inside the script (the
// start-up script imports "./_app/…") resolve as they did inline: a classic script resolves
// them against its own address, not the page's.
import { createHash } from 'node:crypto';
import { readdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';

// Script types a browser runs; data blocks (application/json and the like) stay inline.
const RUNNABLE_TYPES = new Set(['', 'text/javascript', 'application/javascript', 'module']);

/** @param {string} attributes @param {string} name @returns {string | null} */
function attributeValue(attributes, name) {
	const match = new RegExp(`(?:^|\\s)${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)'|([^\\s"'>]+))`, 'i').exec(attributes);
	return match ? (match[1] ?? match[2] ?? match[3]) : null;
}

/** @param {string} attributes @param {string} name */
function hasAttribute(attributes, name) {
	return new RegExp(`(?:^|\\s)${name}(?:\\s*=|\\s|$)`, 'i').test(attributes);
}

/**
 * The file name a script's code is kept under: named by its content, so equal scripts share one.
 * @param {string} code
 */
export function pageScriptName(code) {
	return `page-script.${createHash('sha256').update(code).digest('hex').slice(0, 16)}.js`;
}

/**
 * Rewrites one page: every runnable inline script becomes `<script src>` at `folder` + its file
 * name, keeping its other attributes (a module stays a module).
 * @param {string} html
 * @param {string} folder the page's folder as an absolute address, ending in "/"
 * @returns {{ html: string, files: Map<string, string> }} the page and the files to write (name → code)
 */
export function movePageScripts(html, folder) {
	/** @type {Map<string, string>} */
	const files = new Map();
	const out = html.replace(/<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi, (whole, attributes, code) => {
		if (hasAttribute(attributes, 'src')) return whole;
		const type = (attributeValue(attributes, 'type') ?? '').trim().toLowerCase();
		if (!RUNNABLE_TYPES.has(type)) return whole;
		const name = pageScriptName(code);
		files.set(name, code);
		return `<script${attributes.replace(/\s+$/, '')} src="${folder}${name}"></script>`;
	});
	return { html: out, files };
}

/** @param {string} dir @returns {AsyncGenerator<string>} */
async function* htmlFiles(dir) {
	for (const entry of await readdir(dir, { withFileTypes: true })) {
		const file = path.join(dir, entry.name);
		if (entry.isDirectory()) yield* htmlFiles(file);
		else if (entry.name.endsWith('.html')) yield file;
	}
}

/**
 * Moves the inline scripts of every page under `root` into files beside the pages.
 * @param {string} root the built site's folder
 * @param {string} base the site's base path ("" at the origin's root)
 * @returns {Promise<number>} how many scripts were moved
 */
export async function movePageScriptsInto(root, base = '') {
	let moved = 0;
	for await (const file of htmlFiles(root)) {
		const relativeFolder = path.relative(root, path.dirname(file)).split(path.sep).filter(Boolean);
		const folder = `${base}/${relativeFolder.map((part) => `${part}/`).join('')}`;
		const page = await readFile(file, 'utf8');
		const { html, files } = movePageScripts(page, folder);
		if (files.size === 0) continue;
		for (const [name, code] of files) await writeFile(path.join(path.dirname(file), name), code);
		await writeFile(file, html);
		moved += files.size;
	}
	return moved;
}
