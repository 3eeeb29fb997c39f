import { expect, test } from '@playwright/test';
import { waitFor } from './lib';
import { chooseMenuItem, CONTROL, pressKeys, secondaryClick, useTitleBarShell, xdotool } from './titlebar-support';

test.describe('title bar menus', () => {
	const ctx = useTitleBarShell();

	test('Help › About Ostrel names the application and its version from the shell', async () => {
		const { session } = await ctx.start();
		await chooseMenuItem(session, 'Help', 'About Ostrel');
		await waitFor(
			() => session.executeScript<boolean>('return document.body.innerText.includes("Ostrel v0.2.2");'),
			5000
		);
	});

	test('View › Zoom In shares the window’s factor with the zoom keys', async () => {
		const { session } = await ctx.start();
		// The page's CSS width is the window's 1200 pixels divided by the zoom factor.
		const zoom = async () => Math.round((1200 / (await session.executeScript<number>('return innerWidth;'))) * 10) / 10;
		await pressKeys(session, CONTROL, '=');
		await chooseMenuItem(session, 'View', 'Zoom In');
		await waitFor(async () => (await zoom()) === 1.2, 5000);
		// And the key continues from the factor the menu left.
		await pressKeys(session, CONTROL, '0');
		await waitFor(async () => (await zoom()) === 1, 5000);
	});

	test('File › Settings opens the settings', async () => {
		const { session } = await ctx.start();
		await chooseMenuItem(session, 'File', 'Settings');
		await waitFor(() => session.executeScript<boolean>('return location.pathname.startsWith("/settings");'), 10_000);
	});

	test('Edit commands act on the field that was being edited', async () => {
		const { session } = await ctx.start();
		await session.executeScript(
			`const field = Object.assign(document.createElement('input'), { id: 'probe', value: 'hello world' });
			 field.style.cssText = 'position:fixed;left:40px;top:300px;z-index:99999';
			 document.body.append(field);`
		);
		const field = await session.findElement('#probe');
		await session.click(field);
		await chooseMenuItem(session, 'Edit', 'Select All');
		const selection = () =>
			session.executeScript<[number, number, boolean]>(
				'const f = document.getElementById("probe"); return [f.selectionStart, f.selectionEnd, document.activeElement === f];'
			);
		await waitFor(async () => (await selection()).join() === '0,11,true', 5000);
		await chooseMenuItem(session, 'Edit', 'Cut');
		const value = () => session.executeScript<string>('return document.getElementById("probe").value;');
		await waitFor(async () => (await value()) === '', 5000);
		await chooseMenuItem(session, 'Edit', 'Undo');
		await waitFor(async () => (await value()) === 'hello world', 5000);
	});

	test('the web view’s own context menu opens only in editable fields', async () => {
		const { session } = await ctx.start();
		await session.executeScript(
			`const add = (element, top) => {
			   element.style.cssText = 'position:fixed;left:40px;top:' + top + 'px;z-index:99999;width:200px';
			   document.body.append(element);
			 };
			 add(Object.assign(document.createElement('p'), { id: 'plain', textContent: 'plain text' }), 300);
			 add(Object.assign(document.createElement('textarea'), { id: 'area' }), 360);
			 window.__menus = [];
			 addEventListener('contextmenu', (event) => __menus.push(event.target.id + ':' + event.defaultPrevented));`
		);
		for (const [index, id] of ['plain', 'area'].entries()) {
			await secondaryClick(session, ctx.desktop.display, `#${id}`);
			await waitFor(async () => (await session.executeScript<string[]>('return __menus;')).length === index + 1, 5000);
		}
		await xdotool(ctx.desktop.display, 'key', 'Escape');
		expect(await session.executeScript('return __menus;')).toEqual(['plain:true', 'area:false']);
	});
});
