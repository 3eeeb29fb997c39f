// The build moves every inline script of the written-out pages into a file, since the app's
// content security policy runs scripts from its own files only.
import { mkdtemp, mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { movePageScripts, movePageScriptsInto, pageScriptName } from './page-scripts.js';

const START = '\n{ __app = { base: "" }; import("./_app/start.js"); }\n';

describe('movePageScripts', () => {
	it('replaces each runnable inline script with a script file in the same place', () => {
		const page = [
			'<head><script>var theme = 1;</script><script src="/lib.js"></script></head>',
			`<body><div><SCRIPT type="module">import "/a.js";</SCRIPT><script>${START}</script></div>`,
			'<script type="application/json" data-sveltekit-fetched>{"a":1}</script>',
			"<script type='text/javascript' nonce=x>var theme = 1;</script></body>"
		].join('');
		const { html, files } = movePageScripts(page, '/');
		expect(html).toBe(
			[
				`<head><script src="/${pageScriptName('var theme = 1;')}"></script><script src="/lib.js"></script></head>`,
				`<body><div><script type="module" src="/${pageScriptName('import "/a.js";')}"></script><script src="/${pageScriptName(START)}"></script></div>`,
				'<script type="application/json" data-sveltekit-fetched>{"a":1}</script>',
				`<script type='text/javascript' nonce=x src="/${pageScriptName('var theme = 1;')}"></script></body>`
			].join('')
		);
		// Equal scripts share one file; the code is kept byte for byte.
		expect(files).toEqual(
			new Map([
				[pageScriptName('var theme = 1;'), 'var theme = 1;'],
				[pageScriptName('import "/a.js";'), 'import "/a.js";'],
				[pageScriptName(START), START]
			])
		);
	});

	it('leaves a page without inline scripts as it is', () => {
		const page = '<script type="module" src="./viewer.js"></script><script src=x.js></script><p>script</p>';
		expect(movePageScripts(page, '/')).toEqual({ html: page, files: new Map() });
	});

	it('names files by their content', () => {
		expect(pageScriptName('a')).toMatch(/^page-script\.[0-9a-f]{16}\.js$/);
		expect(pageScriptName('a')).not.toBe(pageScriptName('b'));
	});
});

describe('movePageScriptsInto', () => {
	let root = '';
	afterEach(() => rm(root, { recursive: true, force: true }));

	it('writes each script beside its page and points the page at it by an absolute address', async () => {
		root = await mkdtemp(path.join(tmpdir(), 'page-scripts-'));
		await mkdir(path.join(root, 'docs', 'deep'), { recursive: true });
		await writeFile(path.join(root, 'index.html'), `<div><script>${START}</script></div>`);
		await writeFile(path.join(root, 'docs', 'deep', 'page.html'), '<script>late()</script>');
		await writeFile(path.join(root, 'docs', 'notes.txt'), '<script>not a page</script>');

		expect(await movePageScriptsInto(root, '/base')).toBe(2);

		const name = pageScriptName(START);
		expect(await readFile(path.join(root, 'index.html'), 'utf8')).toBe(`<div><script src="/base/${name}"></script></div>`);
		expect(await readFile(path.join(root, name), 'utf8')).toBe(START);
		const deep = pageScriptName('late()');
		expect(await readFile(path.join(root, 'docs', 'deep', 'page.html'), 'utf8')).toBe(`<script src="/base/docs/deep/${deep}"></script>`);
		expect(await readFile(path.join(root, 'docs', 'deep', deep), 'utf8')).toBe('late()');
		expect(await readFile(path.join(root, 'docs', 'notes.txt'), 'utf8')).toBe('<script>not a page</script>');
		expect((await readdir(path.join(root, 'docs'))).sort()).toEqual(['deep', 'notes.txt']);
	});
});
