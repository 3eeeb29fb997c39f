// Where a driven shell's page is, and moving it the way the app itself moves.
import type { DrivenShell } from './shell';
import { waitFor } from './util';

/** The path of the page the shell shows now. */
export async function pathOf(shell: DrivenShell): Promise<string> {
	return new URL(await shell.session.currentUrl()).pathname;
}

/** Follows an in-app link, as the sidebar would, so the frame keeps its state. */
export function openInApp(shell: DrivenShell, path: string): Promise<unknown> {
	return shell.session.executeScript(
		`const link = document.createElement('a');
		 link.href = arguments[0];
		 document.body.append(link);
		 link.click();
		 link.remove();`,
		[path]
	);
}

/** Signs a demo account in on the sign-in page the shell shows, and waits for the dashboard. */
export async function signInOnPage(shell: DrivenShell, email = 'admin@ostrel.test', password = 'Ostrel-demo-1'): Promise<void> {
	const { session } = shell;
	await session.sendKeys(await session.findElement('#email'), email);
	await session.sendKeys(await session.findElement('#password'), password);
	await session.click(await session.findElement('button[type=submit]'));
	await waitFor(async () => (await pathOf(shell)) === '/dashboard', 40_000);
}
