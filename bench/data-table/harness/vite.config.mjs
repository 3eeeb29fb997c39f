// Builds the data table's test page: a standalone app outside the client's routes, so it
// never ships in the production build. Packages come from ui/node_modules (linked by build.mjs).
import { svelte, vitePreprocess } from '@sveltejs/vite-plugin-svelte';
import tailwindcss from '@tailwindcss/vite';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

const here = fileURLToPath(new URL('.', import.meta.url));
const ui = fileURLToPath(new URL('../../../ui/', import.meta.url));

export default defineConfig({
	root: here,
	base: './',
	plugins: [tailwindcss(), svelte({ preprocess: vitePreprocess() })],
	resolve: { alias: { $lib: `${ui}src/lib` } },
	server: { fs: { allow: [here, ui] } },
	build: {
		outDir: process.env.HARNESS_OUT ?? fileURLToPath(new URL('../../../build/data-table-harness/', import.meta.url)),
		emptyOutDir: true,
		// The profiler builds unminified, so its call tree names our own functions.
		minify: process.env.HARNESS_MINIFY !== '0',
		reportCompressedSize: false
	},
	logLevel: 'warn'
});
