import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import * as markup from './icon-markup';
import * as viewerMarkup from './viewer-icon-markup';

// The markup is copied from the installed icon set; this compares every entry with the package's
// own icon data so that a hand-drawn or mistyped shape cannot slip in.
// Tests run from the ui folder.
const iconDir = resolve(process.cwd(), 'node_modules/@lucide/svelte/dist/icons') + '/';

// Export names that are not the icon's own name in camel case.
const RENAMED: Record<string, string> = { close: 'x', packageBox: 'package' };

const kebab = (name: string) =>
	name
		.replace(/([a-z])([A-Z0-9])/g, '$1-$2')
		.replace(/([0-9])([A-Z])/g, '$1-$2')
		.toLowerCase();

function sourceOf(icon: string): string {
	const component = `${iconDir}${icon}.svelte`;
	if (existsSync(component)) return readFileSync(component, 'utf8');
	// Old names are re-exports of the renamed component.
	const target = /from "\.\/(.+)\.svelte"/.exec(readFileSync(`${iconDir}${icon}.js`, 'utf8'));
	if (!target) throw new Error(`no icon ${icon}`);
	return readFileSync(`${iconDir}${target[1]}.svelte`, 'utf8');
}

function packageMarkup(icon: string): string {
	const data = /export const __iconData = (\{.*\});/.exec(sourceOf(icon));
	if (!data) throw new Error(`no icon data in ${icon}`);
	const nodes = (JSON.parse(data[1]) as { node: [string, Record<string, string>][] }).node;
	return nodes.map(([tag, attrs]) => `<${tag} ${Object.entries(attrs).map(([key, value]) => `${key}="${value}"`).join(' ')}/>`).join('');
}

describe('icon markup', () => {
	it.each([...Object.entries(markup), ...Object.entries(viewerMarkup)])('%s is the icon set’s own shape', (name, shape) => {
		expect(shape).toBe(packageMarkup(RENAMED[name] ?? kebab(name)));
	});
});
