import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
export default {
	preprocess: vitePreprocess(),
	kit: {
		// A single-page app: every unknown path is answered with index.html, both by the
		// shell's file table and by the backend, and the client router takes over.
		adapter: adapter({ pages: 'build', assets: 'build', fallback: 'index.html', strict: false }),
		version: { name: String(Date.now()) }
	}
};
