// One real backend with demo data per worker, shared by the tests of that worker.
import { test as base } from '@playwright/test';
import { startBackend, type Backend } from '../../lib/backend';

export const test = base.extend<{ baseUrl: string }, { backend: Backend }>({
	backend: [
		async ({}, use) => {
			const backend = await startBackend();
			await use(backend);
			await backend.stop();
		},
		{ scope: 'worker' }
	],
	baseUrl: async ({ backend }, use) => use(backend.url)
});

export { expect } from '@playwright/test';
