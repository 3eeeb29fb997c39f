import { defineConfig } from '@playwright/test';

const resultsDir = process.env.OSTREL_TEST_RESULTS ?? '../build/test-results';

// Browser tests drive Debian's Chromium; desktop tests drive the real shell through
// WebKitWebDriver (see desktop/lib) and use Playwright only as the test runner.
export default defineConfig({
	timeout: 60_000,
	// Assertions wait longer than Playwright's 5 s: CI runs two workers, a backend and a
	// compiler cache on two cores, and a sign-in that lands in 6 s is not a fault.
	expect: { timeout: 15_000 },
	retries: 0,
	reporter: [['list'], ['junit', { outputFile: `${resultsDir}/e2e-${process.env.OSTREL_E2E_PROJECT ?? 'all'}.xml` }]],
	projects: [
		{
			name: 'browser',
			testDir: './browser',
			fullyParallel: true,
			use: {
				browserName: 'chromium',
				launchOptions: {
					executablePath: '/usr/bin/chromium',
					args: [
						'--no-sandbox',
						'--disable-gpu',
						'--disable-quic',
						'--no-first-run',
						'--disable-background-networking',
						'--disable-component-update',
						'--disable-sync'
					]
				},
				locale: 'en-AU',
				timezoneId: 'Australia/Sydney'
			}
		},
		{
			name: 'desktop',
			testDir: './desktop',
			// One shell at a time: each test owns an Xvfb display and a session bus.
			fullyParallel: false,
			workers: 1
		}
	]
});
