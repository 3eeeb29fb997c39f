import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

// SvelteKit reads this file again in the processes it forks during a build (the fallback page
// among them); they must all agree on the version, which names the page's startup global.
function buildId() {
	process.env.OSTREL_UI_BUILD_ID ??= String(Date.now());
	return process.env.OSTREL_UI_BUILD_ID;
}

/** @type {import('@sveltejs/kit').Config} */
export default {
	preprocess: vitePreprocess(),
	kit: {
		// A single-page app: every unknown path is answered with index.html, both by the
		// shell's file table and by the backend, and the client router takes over.
		adapter: adapter({ pages: 'build', assets: 'build', fallback: 'index.html', strict: false }),
		version: { name: buildId() }
	}
};
