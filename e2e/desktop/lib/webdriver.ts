// A minimal W3C WebDriver client over fetch, and the WebKitWebDriver process.
import { spawn, type ChildProcess } from 'node:child_process';
import { freePort, killGroup, sleep, waitFor } from './util';

/** The key under which WebDriver replies name an element (also from a script's return value). */
export const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export interface Element {
	id: string;
}

export class WebDriverError extends Error {
	constructor(
		readonly error: string,
		message: string
	) {
		super(`${error}: ${message}`);
	}
}

export class Driver {
	private constructor(
		readonly url: string,
		private readonly proc: ChildProcess,
		readonly log: string[]
	) {}

	/** Starts WebKitWebDriver on a free port; `env` is what the shell it starts will see. */
	static async start(env: Record<string, string>): Promise<Driver> {
		const port = await freePort();
		const proc = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
			env,
			stdio: ['ignore', 'pipe', 'pipe'],
			detached: true
		});
		const log: string[] = [];
		proc.stdout?.on('data', (d) => log.push(String(d)));
		proc.stderr?.on('data', (d) => log.push(String(d)));
		const driver = new Driver(`http://127.0.0.1:${port}`, proc, log);
		await waitFor(async () => (await fetch(`${driver.url}/status`)).ok, 10_000, 50);
		return driver;
	}

	async request<T = unknown>(method: string, path: string, body?: unknown): Promise<T> {
		const res = await fetch(this.url + path, {
			method,
			headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
			body: body === undefined ? undefined : JSON.stringify(body)
		});
		const text = await res.text();
		const json = text ? JSON.parse(text) : {};
		if (!res.ok) throw new WebDriverError(json.value?.error ?? String(res.status), json.value?.message ?? text);
		return json.value as T;
	}

	/** Opens a session that starts the shell binary with the given arguments. */
	async newSession(binary: string, args: string[] = []): Promise<Session> {
		const value = await this.request<{ sessionId: string }>('POST', '/session', {
			capabilities: {
				alwaysMatch: {
					'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] }
				}
			}
		});
		return new Session(this, value.sessionId);
	}

	async stop(): Promise<void> {
		killGroup(this.proc);
		await sleep(20);
	}
}

export class Session {
	constructor(
		readonly driver: Driver,
		readonly id: string
	) {}

	private cmd<T = unknown>(method: string, path: string, body?: unknown): Promise<T> {
		return this.driver.request<T>(method, `/session/${this.id}${path}`, body);
	}

	navigate(url: string) {
		return this.cmd('POST', '/url', { url });
	}
	currentUrl() {
		return this.cmd<string>('GET', '/url');
	}
	title() {
		return this.cmd<string>('GET', '/title');
	}
	/** Runs a function body in the page; `arguments[i]` are `args`. */
	executeScript<T = unknown>(script: string, args: unknown[] = []) {
		return this.cmd<T>('POST', '/execute/sync', { script, args });
	}
	/** Like executeScript; the last argument is the callback that ends the script. */
	executeAsyncScript<T = unknown>(script: string, args: unknown[] = []) {
		return this.cmd<T>('POST', '/execute/async', { script, args });
	}
	setScriptTimeout(ms: number) {
		return this.cmd('POST', '/timeouts', { script: ms });
	}
	async findElement(css: string): Promise<Element> {
		const value = await this.cmd<Record<string, string>>('POST', '/element', { using: 'css selector', value: css });
		return { id: value[ELEMENT_KEY] };
	}
	async findElements(css: string): Promise<Element[]> {
		const value = await this.cmd<Record<string, string>[]>('POST', '/elements', { using: 'css selector', value: css });
		return value.map((v) => ({ id: v[ELEMENT_KEY] }));
	}
	click(el: Element) {
		return this.cmd('POST', `/element/${el.id}/click`, {});
	}
	sendKeys(el: Element, text: string) {
		return this.cmd('POST', `/element/${el.id}/value`, { text });
	}
	elementText(el: Element) {
		return this.cmd<string>('GET', `/element/${el.id}/text`);
	}
	/** Real pointer input: one mouse's moves (viewport pixels), presses and releases, in order. */
	mouseActions(steps: ({ type: 'pointerMove'; x: number; y: number; duration?: number } | { type: 'pointerDown' | 'pointerUp'; button: number } | { type: 'pause'; duration: number })[]) {
		return this.cmd('POST', '/actions', {
			actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: steps.map((step) => (step.type === 'pointerMove' ? { origin: 'viewport', duration: 0, ...step, x: Math.round(step.x), y: Math.round(step.y) } : step)) }]
		});
	}
	windowHandles() {
		return this.cmd<string[]>('GET', '/window/handles');
	}
	switchToWindow(handle: string) {
		return this.cmd('POST', '/window', { handle });
	}
	windowRect() {
		return this.cmd<{ x: number; y: number; width: number; height: number }>('GET', '/window/rect');
	}
	setWindowRect(rect: { x?: number; y?: number; width?: number; height?: number }) {
		return this.cmd('POST', '/window/rect', rect);
	}
	/** A PNG of the window; waits two animation frames first so the page is drawn. */
	async screenshot(): Promise<Buffer> {
		await this.executeAsyncScript(
			'const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done(null)));'
		);
		return Buffer.from(await this.cmd<string>('GET', '/screenshot'), 'base64');
	}
	/** Ends the session; the shell's window closes and the shell exits. */
	async delete(): Promise<void> {
		try {
			await this.cmd('DELETE', '');
		} catch {
			// the browser may already be gone
		}
	}
}
