import js from '@eslint/js';
import svelte from 'eslint-plugin-svelte';
import globals from 'globals';
import ts from 'typescript-eslint';
import svelteConfig from './svelte.config.js';

export default ts.config(
	js.configs.recommended,
	...ts.configs.recommended,
	...svelte.configs.recommended,
	{ languageOptions: { globals: { ...globals.browser, ...globals.node } } },
	{
		files: ['**/*.svelte', '**/*.svelte.ts', '**/*.svelte.js'],
		languageOptions: { parserOptions: { projectService: true, extraFileExtensions: ['.svelte'], parser: ts.parser, svelteConfig } }
	},
	{ rules: { 'svelte/no-navigation-without-resolve': 'off' } },
	{
		// Icons are drawn by StaticIcon from the markup in icon-markup.ts, copied from the icon set.
		// The set's components build every icon from data at run time, which tables and headers
		// cannot afford, and two ways of drawing icons drift apart.
		rules: {
			'no-restricted-imports': [
				'error',
				{
					patterns: [
						{
							group: ['@lucide/svelte', '@lucide/svelte/*'],
							message: "Draw icons with StaticIcon and markup from '$lib/components/ui/icon-markup' (copy new shapes from the installed icon set)."
						}
					]
				}
			]
		}
	},
	{ ignores: ['build/', '.svelte-kit/', 'node_modules/'] }
);
