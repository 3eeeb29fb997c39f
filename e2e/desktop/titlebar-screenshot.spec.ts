import { expect, test } from '@playwright/test';
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { sleep, type Session } from './lib';
import { useTitleBarShell, waitForTitleBar, xdotool } from './titlebar-support';

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));
const referenceDir = join(here, 'titlebar-screenshots');
const outputDir = join(here, '..', 'test-results', 'titlebar-screenshots');

// Fonts are antialiased a little differently from run to run; a real change (a moved button,
// another colour) touches thousands of pixels.
const COLOUR_FUZZ = '12%';
const MAX_DIFFERENT_PIXELS = 400;

const TABS = {
	tabs: [
		{ id: 'tabAAAAAAAAAAAAAAAAAA', url: '/settings/account/profile', title: 'Profile' },
		{ id: 'tabBBBBBBBBBBBBBBBBBB', url: '/dashboard', title: 'Dashboard' },
		{ id: 'tabCCCCCCCCCCCCCCCCCC', url: '/o1/p1/documents/register', title: 'Documents | Ostrel' }
	],
	activeTabId: 'tabBBBBBBBBBBBBBBBBBB'
};

async function showFixedTabs(session: Session): Promise<void> {
	await session.executeScript('localStorage.setItem("ostrel-desktop-tabs", arguments[0]); location.reload();', [
		JSON.stringify(TABS)
	]);
	await sleep(500);
	await waitForTitleBar(session);
}

async function setTheme(session: Session, theme: 'light' | 'dark'): Promise<void> {
	await session.executeAsyncScript(
		`const [dark, done] = arguments;
		 document.documentElement.classList.toggle('dark', dark);
		 requestAnimationFrame(() => requestAnimationFrame(() => done(null)));`,
		[theme === 'dark']
	);
}

/** The bar as drawn on the X display: the window's content starts at screenX/screenY. */
async function captureBar(session: Session, display: string, file: string): Promise<void> {
	const box = await session.executeScript<{ x: number; y: number; width: number; height: number }>(
		`const r = document.querySelector('[data-titlebar]').getBoundingClientRect();
		 return { x: screenX + r.left, y: screenY + r.top, width: r.width, height: r.height };`
	);
	await run('import', ['-display', display, '-window', 'root', '-crop', `${box.width}x${box.height}+${box.x}+${box.y}`, '+repage', file]);
}

async function differentPixels(reference: string, actual: string): Promise<number> {
	// `compare` reports the count on stderr and exits 1 when the images differ at all.
	const result = await run('compare', ['-metric', 'AE', '-fuzz', COLOUR_FUZZ, reference, actual, 'null:']).catch(
		(error: { stderr?: string }) => ({ stderr: error.stderr ?? '' })
	);
	return Number.parseFloat(result.stderr);
}

test.describe('title bar appearance', () => {
	const ctx = useTitleBarShell();

	test('matches the reference pictures in light and dark', async () => {
		const { session } = await ctx.start();
		await showFixedTabs(session);
		// Nothing hovered: the pointer rests far below the bar.
		await xdotool(ctx.desktop.display, 'mousemove', '600', '700');
		mkdirSync(outputDir, { recursive: true });

		const themes = ['light', 'dark'] as const;
		for (const theme of themes) {
			await setTheme(session, theme);
			await captureBar(session, ctx.desktop.display, join(outputDir, `titlebar-${theme}.png`));
		}
		for (const theme of themes) {
			const reference = join(referenceDir, `titlebar-${theme}.png`);
			const actual = join(outputDir, `titlebar-${theme}.png`);
			expect(existsSync(reference), `no reference yet; review ${actual} and copy it to ${reference}`).toBe(true);
			expect(await differentPixels(reference, actual), `${actual} differs from ${reference}`).toBeLessThanOrEqual(
				MAX_DIFFERENT_PIXELS
			);
		}
	});
});
