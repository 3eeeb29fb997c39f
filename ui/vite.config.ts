import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';
import { modelViewerAssets } from './model-viewer-assets';
import { pdfjsViewer } from './pdfjs-viewer';

export default defineConfig({
	plugins: [tailwindcss(), sveltekit(), pdfjsViewer(), modelViewerAssets()],
	server: {
		// `npm run dev` talks to a local backend on the same origin.
		proxy: { '/api': 'http://127.0.0.1:8787' }
	},
	test: {
		include: ['src/**/*.test.ts'],
		environment: 'happy-dom',
		reporters: process.env.OSTREL_TEST_RESULTS
			? ['default', ['junit', { outputFile: `${process.env.OSTREL_TEST_RESULTS}/ui.xml` }]]
			: ['default']
	},
	resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined
});
