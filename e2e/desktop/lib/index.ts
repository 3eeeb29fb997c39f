/**
 * Desktop end-to-end test library: drives the real `ostrel` shell under Xvfb.
 *
 * Typical test:
 *
 *   import { desktopFixture, startDrivenShell } from './lib';
 *   const fx = await desktopFixture();            // Xvfb + session bus + fresh XDG dirs
 *   const shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile,
 *                                          env: { OSTREL_BACKEND_URL: 'http://127.0.0.1:8787' } });
 *   await shell.invoke('app.version');            // a bridge call made by the page
 *   await shell.session.executeScript('return document.title');
 *   await shell.close();                          // ends the session; the shell exits
 *   await fx.dispose();
 *
 * API
 * - startDesktop(): Desktop — Xvfb on a free display and a `dbus-run-session` bus.
 *   `desktop.env` holds DISPLAY and DBUS_SESSION_BUS_ADDRESS; `desktop.stop()`.
 * - createProfile(): Profile — fresh XDG_DATA_HOME / XDG_CONFIG_HOME / XDG_CACHE_HOME /
 *   XDG_RUNTIME_DIR under a temp folder (`profile.env`), with `appDataDir` and `appConfigDir`
 *   (the shell's own folders) and `remove()`. Reuse one profile across runs to test persistence.
 * - desktopFixture(): both of the above, plus `dispose()`.
 * - startDrivenShell({desktop, profile, env?, args?}): DrivenShell — starts WebKitWebDriver on a
 *   free port with that environment, opens a session whose capabilities start
 *   `build/shell/ostrel --automation` (override the binary with OSTREL_SHELL_BINARY), and waits
 *   for the app page and its bridge. Gives `session`, `driver`, `invoke(command, args)` and
 *   `close()`.
 * - Session (W3C WebDriver over fetch): navigate, currentUrl, title, executeScript,
 *   executeAsyncScript (callback is the last argument), setScriptTimeout, findElement,
 *   findElements, click, sendKeys, elementText, windowHandles, switchToWindow, windowRect,
 *   setWindowRect, screenshot (PNG Buffer, after two animation
 *   frames), delete.
 * - openQuietPage(session): moves the window to an app-origin page where no UI code runs, so
 *   long scripts are not cut short by the UI's own navigation (bridge tests).
 * - invokeIn(session, command, args): a bridge call in the page; rejects with the shell's message.
 *   Binary results come back as arrays of numbers.
 * - startShellProcess({desktop, profile, env?, args?}): the shell as a plain process, without
 *   WebDriver (single-instance and tray tests): `proc`, `output()`, `exited` ({code, signal}),
 *   `kill(signal?)`.
 * - environmentFor(options) / shellEnv(...parts): the environment a shell gets (LANG defaults to
 *   C.UTF-8; the accessibility bus is off; DISPLAY, bus and XDG come only from the parts).
 * - waitFor(check, timeoutMs?, intervalMs?), freePort(), sleep(ms), killGroup(proc).
 * - startTestServer(routes): a loopback node HTTP server (`url`, `port`, `requests`, `close()`),
 *   routes by exact path: `(req, res, body) => void`.
 * - shellFetchSource: page-side source of `shellFetch(url, init)`, a complete request through
 *   the HTTP facility returning {status, statusText, url, headers, reads, body: number[]}.
 * - gdbusCall(desktop, dest, path, method, ...args), busNameOwned(desktop, name?), trayItemExported(desktop),
 *   trayActivate(desktop, method?) (a tray host's primary click), trayMenuClick(desktop, label)
 *   (a tray menu item clicked through dbusmenu).
 * - installStandInBrowser(profile, program): makes the profile's default browser a stand-in that
 *   signs in at the backend's development provider over real HTTP and starts `program` with the
 *   app link the native-callback page hands over; returns its log file.
 * - repoRoot, shellBinary, asanShellBinary (the sanitizer build; pass it as `binary` in the
 *   shell options), appId.
 */
export { startDesktop, type Desktop } from './desktop';
export { createProfile, shellEnv, repoRoot, shellBinary, asanShellBinary, appId, type Profile } from './profile';
export {
	desktopFixture,
	startDrivenShell,
	startShellProcess,
	invokeIn,
	openQuietPage,
	environmentFor,
	type DrivenShell,
	type ShellProcess,
	type ShellOptions
} from './shell';
export { Driver, Session, WebDriverError, ELEMENT_KEY, type Element } from './webdriver';
export { waitFor, freePort, sleep, killGroup } from './util';
export { pathOf, openInApp, signInOnPage } from './in-app';
export { startTestServer, type TestServer, type Route } from './http-server';
export { shellFetchSource } from './shell-fetch';
export { gdbusCall, busNameOwned, trayActivate, trayItemExported, trayMenuClick } from './bus';
export { installStandInBrowser } from './system-browser';
export { useBackendAndDesktop, type BackendAndDesktop } from './with-backend';
