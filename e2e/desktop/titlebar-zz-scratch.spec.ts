import { test } from '@playwright/test';
import { desktopFixture, freePort, startDrivenShell, sleep } from './lib';
test('scratch', async () => {
	test.setTimeout(120000);
	const fx = await desktopFixture();
	const port = await freePort();
	const shell = await startDrivenShell({ desktop: fx.desktop, profile: fx.profile, env: { OSTREL_BACKEND_URL: `http://127.0.0.1:${port}` } });
	await shell.session.executeScript(`window.__errs = []; addEventListener('error', (e) => __errs.push('error ' + e.message)); addEventListener('unhandledrejection', (e) => __errs.push('rej ' + (e.reason && e.reason.stack || e.reason)));
	  const oe = console.error; console.error = (...a) => { __errs.push('console ' + a.map(String).join(' ')); oe(...a); };
	  const ow = console.warn; console.warn = (...a) => { __errs.push('warn ' + a.map(String).join(' ')); ow(...a); };
	  const el = document.createElement('div'); document.body.appendChild(el);
	  Promise.all([import("/_app/immutable/entry/start.B9iSjDYK.js"), import("/_app/immutable/entry/app.CZGDJ-oH.js")]).then(([kit, app]) => { __errs.push('starting'); return kit.start(app, el); }).then(() => __errs.push('started'), (e) => __errs.push('start failed ' + e.stack));`);
	await sleep(8000);
	console.log(await shell.session.executeScript('return __errs.join("\\n") + "\\n" + document.body.innerHTML.length;'));
	await shell.close(); await fx.dispose();
});
