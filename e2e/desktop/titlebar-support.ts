// What the title-bar tests share: a shell started with its title bar up, key presses, the tab
// strip as the user sees it, other windows, and real pointer input on the X display.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { test } from '@playwright/test';
import {
	desktopFixture,
	freePort,
	startDrivenShell,
	waitFor,
	type Desktop,
	type DrivenShell,
	type Profile,
	type Session,
	type ShellOptions
} from './lib';

const run = promisify(execFile);

export const CONTROL = '\uE009';
export const F11 = '\uE03B';

/** Starts the shell and waits until the title bar has restored or created its tabs. */
export async function startWithTitleBar(options: ShellOptions): Promise<DrivenShell> {
	const shell = await startDrivenShell(options);
	await waitForTitleBar(shell.session);
	return shell;
}

export async function waitForTitleBar(session: Session): Promise<void> {
	await waitFor(
		() => session.executeScript<boolean>('return document.querySelectorAll("[data-titlebar] [role=tab]").length > 0;'),
		20_000
	);
}

export interface TitleBarTestContext {
	readonly desktop: Desktop;
	readonly profile: Profile;
	/** The environment every shell of the test gets. */
	readonly env: Record<string, string>;
	/** Starts the shell (again, after `close()`, on the same profile) with extra environment. */
	start(extra?: Record<string, string>): Promise<DrivenShell>;
}

/**
 * Gives each test of the file its own display, bus and profile, and a backend address nobody
 * listens on, so that the title bar is tested on its own; the shell is closed after each test.
 */
export function useTitleBarShell(): TitleBarTestContext {
	let fixture: Awaited<ReturnType<typeof desktopFixture>> | undefined;
	let shell: DrivenShell | undefined;
	let env: Record<string, string> = {};
	test.beforeEach(async () => {
		fixture = await desktopFixture();
		env = { OSTREL_BACKEND_URL: `http://127.0.0.1:${await freePort()}` };
	});
	test.afterEach(async () => {
		await shell?.close();
		shell = undefined;
		await fixture?.dispose();
	});
	return {
		get desktop() {
			return fixture!.desktop;
		},
		get profile() {
			return fixture!.profile;
		},
		get env() {
			return env;
		},
		async start(extra = {}) {
			shell = await startWithTitleBar({ desktop: fixture!.desktop, profile: fixture!.profile, env: { ...env, ...extra } });
			return shell;
		}
	};
}

/** Presses the keys together, in order, and releases them in reverse. */
export async function pressKeys(session: Session, ...keys: string[]): Promise<void> {
	const down = keys.map((value) => ({ type: 'keyDown', value }));
	const up = [...keys].reverse().map((value) => ({ type: 'keyUp', value }));
	await session.driver.request('POST', `/session/${session.id}/actions`, {
		actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }]
	});
	await session.driver.request('DELETE', `/session/${session.id}/actions`);
}

export interface StripState {
	titles: string[];
	active: number;
	address: string;
}

/** The tab strip as drawn, and the page's address. */
export function stripState(session: Session): Promise<StripState> {
	return session.executeScript<StripState>(`
		const tabs = [...document.querySelectorAll('[data-titlebar] [role=tab]')];
		return {
			titles: tabs.map((tab) => tab.getAttribute('title')),
			active: tabs.findIndex((tab) => tab.getAttribute('aria-selected') === 'true'),
			address: location.pathname + location.search
		};`);
}

export interface StoredTabs {
	tabs: { id: string; url: string; title: string }[];
	activeTabId: string;
}

export function storedTabs(session: Session): Promise<StoredTabs | null> {
	return session.executeScript<StoredTabs | null>(
		'return JSON.parse(localStorage.getItem("ostrel-desktop-tabs") || "null");'
	);
}

/** Clicks the element matching `css` through the page, for controls WebDriver finds hard to reach. */
export function clickInPage(session: Session, css: string): Promise<void> {
	return session.executeScript<void>('document.querySelector(arguments[0]).click();', [css]);
}

export function currentWindow(session: Session): Promise<string> {
	return session.driver.request<string>('GET', `/session/${session.id}/window`);
}

export function windowHandles(session: Session): Promise<string[]> {
	return session.driver.request<string[]>('GET', `/session/${session.id}/window/handles`);
}

export async function switchToWindow(session: Session, handle: string): Promise<void> {
	await session.driver.request('POST', `/session/${session.id}/window`, { handle });
}

export interface Size {
	width: number;
	height: number;
}

/** Runs xdotool against the test's own X display. */
export async function xdotool(display: string, ...args: string[]): Promise<string> {
	const { stdout } = await run('xdotool', args, { env: { ...process.env, DISPLAY: display } });
	return stdout.trim();
}

/** The screen position of the shell window's top-left corner. */
export async function windowOrigin(display: string): Promise<{ x: number; y: number }> {
	const id = (await xdotool(display, 'search', '--onlyvisible', '--name', '^Ostrel$')).split('\n')[0];
	const shell = await xdotool(display, 'getwindowgeometry', '--shell', id);
	const field = (name: string) => Number(/^(\w+)=(\d+)$/m.exec(shell.split('\n').find((l) => l.startsWith(`${name}=`)) ?? '')?.[2]);
	return { x: field('X'), y: field('Y') };
}

export const DEMO_LOGIN = { email: 'admin@ostrel.test', password: 'Ostrel-demo-1' };

/** A backend call made by the page through the shell, so the session lands in the shell's cookie jar. */
export async function backendCall<T = unknown>(
	session: Session,
	method: string,
	url: string,
	body?: unknown
): Promise<{ status: number; json: T }> {
	return session.executeAsyncScript(
		`const [method, url, body, done] = arguments;
		 const bridge = window.__OSTREL__;
		 const bytes = body === null ? undefined : new TextEncoder().encode(JSON.stringify(body));
		 const headers = [['Accept', 'application/json'], ['Content-Type', 'application/json']];
		 (async () => {
		   const { rid } = await bridge.invoke('http.fetch', { method, url, headers }, bytes);
		   const reply = await bridge.invoke('http.fetch_send', { rid });
		   const parts = [];
		   for (;;) {
		     const chunk = await bridge.invoke('http.fetch_read_body', { rid: reply.rid });
		     if (chunk[chunk.length - 1] === 1) break;
		     parts.push(chunk.slice(0, -1));
		   }
		   const text = new TextDecoder().decode(new Uint8Array(parts.flatMap((p) => [...p])));
		   return { status: reply.status, json: text ? JSON.parse(text) : null };
		 })().then(done, (error) => done({ status: 0, json: String(error) }));`,
		[method, url, body ?? null]
	);
}

/** Signs the demo administrator in and answers one of their projects. */
export async function signInToDemoProject(
	session: Session,
	backendUrl: string
): Promise<{ organisationId: string; projectId: string }> {
	const login = await backendCall(session, 'POST', `${backendUrl}/api/auth/login`, DEMO_LOGIN);
	if (login.status !== 200) throw new Error(`demo sign-in failed: ${JSON.stringify(login)}`);
	const header = await backendCall<{ projects: { organisationId: string; projectId: string }[] }>(
		session,
		'GET',
		`${backendUrl}/api/projects/info/header-data`
	);
	const project = header.json.projects?.[0];
	if (!project) throw new Error(`the demo user sees no project: ${JSON.stringify(header)}`);
	return { organisationId: project.organisationId, projectId: project.projectId };
}

/** A WebDriver click on an element with Ctrl held. */
export async function ctrlClick(session: Session, css: string): Promise<void> {
	const element = await session.findElement(css);
	const origin = { 'element-6066-11e4-a52e-4f735466cecf': element.id };
	const pause = { type: 'pause', duration: 0 };
	// One tick per step: Ctrl goes down in the first tick and up in the last, the click in between.
	const mouse = [pause, { type: 'pointerMove', origin, x: 0, y: 0 }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }, pause];
	const keyboard = [{ type: 'keyDown', value: CONTROL }, pause, pause, pause, { type: 'keyUp', value: CONTROL }];
	await session.driver.request('POST', `/session/${session.id}/actions`, {
		actions: [
			{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: mouse },
			{ type: 'key', id: 'keyboard', actions: keyboard }
		]
	});
	await session.driver.request('DELETE', `/session/${session.id}/actions`);
}

async function clickOnDisplay(session: Session, display: string, css: string, xButton: string): Promise<void> {
	const point = await session.executeScript<{ x: number; y: number }>(
		`const r = document.querySelector(arguments[0]).getBoundingClientRect();
		 return { x: Math.round(screenX + r.left + r.width / 2), y: Math.round(screenY + r.top + r.height / 2) };`,
		[css]
	);
	await xdotool(display, 'mousemove', String(point.x), String(point.y), 'click', xButton);
}

/**
 * A middle click made on the X display. WebDriver's own middle click reports its release as a
 * primary-button release, which no real mouse does.
 */
export const middleClick = (session: Session, display: string, css: string) => clickOnDisplay(session, display, css, '2');

/** A secondary click made on the X display, as a user opens a context menu. */
export const secondaryClick = (session: Session, display: string, css: string) => clickOnDisplay(session, display, css, '3');

/** Opens a title-bar menu and chooses an item, both with real clicks. */
export async function chooseMenuItem(session: Session, menu: string, item: string): Promise<void> {
	const find = async (xpath: string) => {
		const value = await session.driver.request<Record<string, string>>('POST', `/session/${session.id}/element`, {
			using: 'xpath',
			value: xpath
		});
		return { id: Object.values(value)[0] };
	};
	await session.click(await find(`//*[@data-titlebar]//*[@role="menuitem" and normalize-space(.)="${menu}"]`));
	const entry = await waitFor(() => find(`//*[@role="menu"]//*[@role="menuitem"][span[1][normalize-space(.)="${item}"]]`), 5000);
	await session.click(entry);
}
