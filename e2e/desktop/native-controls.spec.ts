// Native form controls are drawn by the web engine. Under a dark desktop theme they must still
// follow the app's own theme: light controls with dark text in the light theme, and the other
// way round in the dark one, never light text on a light control.
import { expect, test } from '@playwright/test';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { useTitleBarShell } from './titlebar-support';

const run = promisify(execFile);

const CONTROLS = {
	select: '<select><option>MMMMMMMMMMMM</option></select>',
	text: '<input value="MMMMMMMMMMMM">',
	number: '<input type="number" value="88888888">',
	date: '<input type="date" value="2026-03-12">',
	textarea: '<textarea rows="1">MMMMMMMMMMMM</textarea>',
	button: '<button>MMMMMMMMMMMM</button>'
};

/** Mean grey level of the area and the grey level farthest from it (the text), 0 to 1. */
async function tones(png: Buffer, box: { x: number; y: number; width: number; height: number }) {
	const crop = `${box.width}x${box.height}+${box.x}+${box.y}`;
	const child = run('convert', ['png:-', '-crop', crop, '+repage', '-colorspace', 'Gray', '-format', '%[fx:mean] %[fx:minima] %[fx:maxima]', 'info:']);
	child.child.stdin!.end(png);
	const [mean, min, max] = (await child).stdout.trim().split(' ').map(Number);
	return { background: mean, ink: mean > 0.5 ? min : max };
}

test.describe('native controls under a dark system theme', () => {
	const ctx = useTitleBarShell();

	test('follow the app theme, light and dark, with readable text', async () => {
		const shell = await ctx.start({ GTK_THEME: 'Adwaita:dark' });
		await shell.session.executeScript(
			`const box = document.createElement('div');
			 box.id = 'native-controls';
			 box.style.cssText = 'position:fixed;left:40px;top:80px;z-index:2147483647;display:flex;flex-direction:column;gap:12px;padding:12px';
			 box.innerHTML = arguments[0];
			 document.body.append(box);
			 return null;`,
			[Object.values(CONTROLS).map((html) => `<div>${html}</div>`).join('')]
		);
		for (const theme of ['light', 'dark'] as const) {
			// What the app's theme switch does to the page.
			await shell.session.executeScript(`document.documentElement.classList.toggle('dark', ${theme === 'dark'}); return null;`);
			const boxes = await shell.session.executeScript<{ x: number; y: number; width: number; height: number }[]>(
				`return [...document.querySelectorAll('#native-controls > div > *')].map((el) => {
				   const r = el.getBoundingClientRect();
				   // Inside the border, where only the control's face and text are.
				   return { x: Math.round(r.left) + 4, y: Math.round(r.top) + 4, width: Math.round(r.width) - 8, height: Math.round(r.height) - 8 };
				 });`
			);
			const png = await shell.session.screenshot();
			const names = Object.keys(CONTROLS);
			for (let i = 0; i < boxes.length; i++) {
				const { background, ink } = await tones(png, boxes[i]);
				const what = `${names[i]} in the ${theme} theme (face ${background.toFixed(2)}, text ${ink.toFixed(2)})`;
				if (theme === 'light') expect(background, what).toBeGreaterThan(0.5);
				else expect(background, what).toBeLessThan(0.5);
				expect(Math.abs(background - ink), what).toBeGreaterThan(0.35);
			}
		}
	});
});
