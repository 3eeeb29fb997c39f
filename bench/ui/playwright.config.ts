import { defineConfig } from '@playwright/test';

export default defineConfig({
	testDir: '.',
	testMatch: '*.bench.ts',
	reporter: [['list']],
	workers: 1,
	retries: 0
});
