import { expect, test } from '@playwright/test';
import { sleep, startShellProcess, waitFor } from './lib';
import {
	CONTROL,
	currentWindow,
	pressKeys,
	useTitleBarShell,
	switchToWindow,
	waitForTitleBar,
	windowHandles,
	xdotool,
	type Size
} from './titlebar-support';

test.describe('title bar and its window', () => {
	const ctx = useTitleBarShell();
	const start = (extra?: Record<string, string>) => ctx.start(extra);

	test('the zoom keys change the web view’s zoom, one tenth at a time', async () => {
		const { session } = await start();
		// The page's CSS width is the window's width divided by the zoom factor.
		const cssWidth = () => session.executeScript<number>('return window.innerWidth;');
		const zoomAfter = async (...keys: string[]) => {
			const before = await cssWidth();
			await pressKeys(session, CONTROL, ...keys);
			await waitFor(async () => (await cssWidth()) !== before, 5000).catch(() => undefined);
			return Math.round((1200 / (await cssWidth())) * 10) / 10;
		};
		expect(await cssWidth()).toBe(1200);
		expect(await zoomAfter('=')).toBe(1.1);
		expect(await zoomAfter('=')).toBe(1.2);
		expect(await zoomAfter('-')).toBe(1.1);
		expect(await zoomAfter('0')).toBe(1);
		expect(await zoomAfter('-')).toBe(0.9);

		// A full page load keeps the web view's zoom; the next step goes on from it.
		await zoomAfter('-');
		await session.executeScript('window.__beforeReload = true; location.reload(); return null;');
		await waitFor(() => session.executeScript<boolean>('return !window.__beforeReload && !!document.querySelector("[data-titlebar] [role=tab]");'), 20_000);
		await sleep(300);
		expect(Math.round((1200 / (await cssWidth())) * 10) / 10).toBe(0.8);
		expect(await zoomAfter('=')).toBe(0.9);
	});

	test('Ctrl+N opens a second window with its own title bar that may call window commands and really closes', async () => {
		const { session, invoke } = await start();
		await pressKeys(session, CONTROL, 'n');
		const labels = (await waitFor(async () => {
			const all = await invoke<string[]>('window.all');
			return all.length === 2 ? all : undefined;
		}, 15_000))!;
		expect(labels).toContain('main');
		const label = labels.find((name) => name !== 'main')!;
		expect(label).toMatch(/^window-1-\d{13}$/);

		const mainHandle = await currentWindow(session);
		const handles = (await waitFor(async () => {
			const all = await windowHandles(session);
			return all.length === 2 ? all : undefined;
		}, 15_000))!;
		await switchToWindow(session, handles.find((handle) => handle !== mainHandle)!);
		await waitForTitleBar(session);
		expect(await session.executeScript('return window.__OSTREL__.windowLabel;')).toBe(label);
		expect(await invoke<Size>('window.outer_size')).toEqual({ width: 1200, height: 800 });
		expect(await invoke<boolean>('window.is_maximized')).toBe(false);
		expect(await invoke('window.set_title', { title: 'Second' })).toBeNull();
		expect(await invoke('window.title')).toBe('Second');

		// Nothing could show a hidden extra window again, so closing one really closes it.
		// Closed a moment later, so that the script's reply does not go down with the window.
		await session.executeScript('setTimeout(() => window.__OSTREL__.invoke("window.close"), 100);');
		await switchToWindow(session, mainHandle);
		await waitFor(async () => (await invoke<string[]>('window.all')).length === 1, 10_000);
	});

	test('closing the window hides it, and a second start brings it back', async () => {
		const single = { OSTREL_SINGLE_INSTANCE: '1' };
		const { invoke } = await start(single);
		await invoke('window.close');
		await waitFor(async () => (await invoke<boolean>('window.is_visible')) === false, 5000);
		// Hidden, not closed: the page and its state live on.
		expect(await invoke('app.name')).toBe('Ostrel');

		const second = startShellProcess({ desktop: ctx.desktop, profile: ctx.profile, env: { ...ctx.env, ...single } });
		expect((await second.exited).code).toBe(0);
		await waitFor(async () => (await invoke<boolean>('window.is_visible')) === true, 10_000);
	});

	test('dragging a window edge resizes the window, never below 800 × 600', async () => {
		const { session, invoke } = await start();
		const display = ctx.desktop.display;
		// The window's content starts where its shadow ends.
		const origin = await session.executeScript<{ x: number; y: number }>('return { x: screenX, y: screenY };');
		const drag = async (edge: string, dx: number, dy: number) => {
			const box = await session.executeScript<{ x: number; y: number }>(
				`const r = document.querySelector('[data-resize-edge="${edge}"]').getBoundingClientRect();
				 return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`
			);
			const x = origin.x + box.x;
			const y = origin.y + box.y;
			await xdotool(display, 'mousemove', String(x), String(y));
			await xdotool(display, 'mousedown', '1');
			// The press travels through the page to the shell before the drag starts; a command sent
			// after it comes back only once the shell has handled the page's earlier ones.
			await sleep(100);
			await invoke('app.name');
			for (const step of [0.5, 1]) {
				await xdotool(display, 'mousemove', String(Math.round(x + dx * step)), String(Math.round(y + dy * step)));
				await sleep(100);
			}
			await xdotool(display, 'mouseup', '1');
			await sleep(300);
			return invoke<Size>('window.outer_size');
		};

		expect(await drag('se', 60, 40)).toEqual({ width: 1260, height: 840 });
		expect(await drag('e', -700, 0)).toEqual({ width: 800, height: 840 });
		expect(await drag('s', 0, -700)).toEqual({ width: 800, height: 600 });
	});
});
