// A real backend and a fresh desktop shared by the tests of one describe block: started before
// the first test, stopped after the last.
import { test } from '@playwright/test';
import { startBackend, type Backend } from '../../lib/backend';
import { desktopFixture } from './shell';

export interface BackendAndDesktop {
	readonly backend: Backend;
	readonly fx: Awaited<ReturnType<typeof desktopFixture>>;
}

export function useBackendAndDesktop(): BackendAndDesktop {
	let backend: Backend | undefined;
	let fx: Awaited<ReturnType<typeof desktopFixture>> | undefined;
	test.beforeAll(async () => {
		backend = await startBackend();
		fx = await desktopFixture();
	});
	test.afterAll(async () => {
		await fx?.dispose();
		await backend?.stop();
	});
	return {
		get backend() {
			return backend!;
		},
		get fx() {
			return fx!;
		}
	};
}
