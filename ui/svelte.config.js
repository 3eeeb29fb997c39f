import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';
import { movePageScriptsInto } from './src/lib/build/page-scripts.js';

// SvelteKit reads this file again in the processes it forks during a build (the fallback page
// among them); they must all agree on the version, which names the page's startup global.
function buildId() {
	process.env.OSTREL_UI_BUILD_ID ??= String(Date.now());
	return process.env.OSTREL_UI_BUILD_ID;
}

/**
 * The static adapter, followed by moving the pages' inline scripts into files: the content
 * security policy (content-security-policy.txt) runs scripts from the app's own files only.
 * @param {import('@sveltejs/kit').Adapter} inner
 * @returns {import('@sveltejs/kit').Adapter}
 */
function withPageScriptsMoved(inner) {
	return {
		...inner,
		async adapt(builder) {
			await inner.adapt(builder);
			await movePageScriptsInto('build', builder.config.kit.paths.base);
		}
	};
}

/** @type {import('@sveltejs/kit').Config} */
export default {
	preprocess: vitePreprocess(),
	kit: {
		// A single-page app: every unknown path is answered with index.html, both by the
		// shell's file table and by the backend, and the client router takes over.
		adapter: withPageScriptsMoved(adapter({ pages: 'build', assets: 'build', fallback: 'index.html', strict: false })),
		version: { name: buildId() }
	}
};
