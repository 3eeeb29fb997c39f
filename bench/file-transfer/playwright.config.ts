import { defineConfig } from '@playwright/test';

// Benchmarks use Playwright only as a runner; each prints its figure to the console.
export default defineConfig({
	testDir: '.',
	testMatch: '*.bench.ts',
	timeout: 900_000,
	retries: 0,
	workers: 1,
	reporter: [['list']],
	use: {
		browserName: 'chromium',
		launchOptions: { executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--no-first-run'] }
	}
});
