import { expect, test } from '@playwright/test';
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBackend, type Backend } from '../lib/backend';
import { desktopFixture, repoRoot, shellBinary, startDrivenShell, waitFor, type DrivenShell } from './lib';

// The update flow end to end: our backend serves a manifest written by scripts/release for the
// package `make deb` built (repacked as a newer version), and the real shell checks, downloads,
// verifies and installs it. Signatures come from the minisign program with keys made here.

const newer = '0.2.3';
const builtPackage = join(repoRoot, 'build/deb/ostrel_' + readFileSync(join(repoRoot, 'VERSION'), 'utf8').trim() + '_amd64.deb');

function run(program: string, args: string[]): string {
	return execFileSync(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

function installedVersion(): string | null {
	const query = spawnSync('dpkg-query', ['-W', '-f=${Status} ${Version}', 'ostrel'], { encoding: 'utf8' });
	const [want, , state, version] = query.stdout.split(' ');
	return query.status === 0 && want === 'install' && state === 'installed' ? version : null;
}

/** The built package as version `newer`: same files, new version in its control data. */
function repack(dir: string): string {
	const tree = join(dir, 'tree');
	run('dpkg-deb', ['-R', builtPackage, tree]);
	const control = join(tree, 'DEBIAN/control');
	const text = readFileSync(control, 'utf8').replace(/^Version: .*$/m, `Version: ${newer}`);
	execFileSync('tee', [control], { input: text, stdio: ['pipe', 'ignore', 'inherit'] });
	const out = join(dir, `ostrel_${newer}_amd64.deb`);
	run('dpkg-deb', ['--root-owner-group', '-Zxz', '--build', tree, out]);
	return out;
}

/**
 * The build's program with its update installer, laid out as the package installs them: root's
 * own folder holding the installer and the one key it trusts, fixed when it was installed.
 */
function installedLikeProgram(dir: string, key: string): string {
	const build = join(shellBinary, '..');
	mkdirSync(dir, { mode: 0o755 });
	for (const name of ['ostrel', 'install-update', 'update-askpass']) copyFileSync(join(build, name), join(dir, name));
	for (const name of ['ostrel', 'install-update', 'update-askpass']) chmodSync(join(dir, name), 0o755);
	cpSync(join(build, 'web-extension'), join(dir, 'web-extension'), { recursive: true });
	copyFileSync(key, join(dir, 'update-key.pub'));
	chmodSync(join(dir, 'update-key.pub'), 0o644);
	return join(dir, 'ostrel');
}

async function dialogText(shell: DrivenShell): Promise<string> {
	return shell.session.executeScript<string>(
		'const d = document.querySelector("[data-update-dialog]"); return d ? d.innerText.replace(/\\s+/g, " ").trim() : "";'
	);
}

async function clickButton(shell: DrivenShell, name: string): Promise<void> {
	const clicked = await shell.session.executeScript<boolean>(
		`const b = [...document.querySelectorAll("[data-update-dialog] button")].find((e) => e.textContent.trim() === arguments[0]);
		 if (b) b.click(); return !!b;`,
		[name]
	);
	expect(clicked, `button ${name}`).toBe(true);
}

test.describe('signed updates', () => {
	test.skip(process.getuid?.() !== 0, 'installs with dpkg as root in place of the password prompt');
	let backend: Backend;
	let fx: Awaited<ReturnType<typeof desktopFixture>>;
	let work: string;
	let pubkey: string;
	let program: string;

	test.beforeAll(async () => {
		test.setTimeout(420_000);
		expect(installedVersion(), 'ostrel must not be installed before this test').toBeNull();
		// The package suite may not have run yet; it builds the same package.
		if (!existsSync(builtPackage)) run(join(repoRoot, 'scripts/package-deb'), []);
		work = mkdtempSync(join(tmpdir(), 'ostrel-updates-'));
		mkdirSync(join(work, 'tmp'));
		for (const name of ['ours', 'theirs'])
			run('minisign', ['-G', '-W', '-p', join(work, `${name}.pub`), '-s', join(work, `${name}.key`)]);
		// The build configuration's form: the base64 text of the key file.
		pubkey = readFileSync(join(work, 'ours.pub')).toString('base64');
		program = installedLikeProgram(join(work, 'bin'), join(work, 'ours.pub'));
		repack(work);
		backend = await startBackend({ seed: 'none' });
		fx = await desktopFixture();
	});

	test.afterAll(async () => {
		if (installedVersion()) spawnSync('dpkg', ['--purge', 'ostrel']);
		await fx?.dispose();
		await backend?.stop();
		if (work) rmSync(work, { recursive: true, force: true });
	});

	function release(key: string): void {
		run(join(repoRoot, 'scripts/release'), [
			'--key', join(work, `${key}.key`),
			'--data-dir', backend.dataDir,
			'--package', join(work, `ostrel_${newer}_amd64.deb`),
			'--notes', 'Faster registers'
		]);
	}

	/** `clientKey`: the key of the client's own check, which the installer does not rely on. */
	function shellOptions(clientKey = pubkey) {
		return {
			desktop: fx.desktop,
			profile: fx.profile,
			binary: program,
			env: { OSTREL_BACKEND_URL: backend.url, OSTREL_UPDATE_PUBKEY: clientKey, TMPDIR: join(work, 'tmp') }
		};
	}

	test('the dialog offers a newer version; Later closes it for the run', async () => {
		test.setTimeout(120_000);
		release('ours');
		const shell = await startDrivenShell(shellOptions());
		try {
			// The check runs ten seconds after start, not before.
			await new Promise((r) => setTimeout(r, 6_000));
			expect(await dialogText(shell)).toBe('');
			await waitFor(async () => (await dialogText(shell)).includes('Update Available'), 20_000);
			const text = await dialogText(shell);
			expect(text).toContain(`A new version of Ostrel is available: v${newer} (current: v0.2.2)`);
			expect(text).toContain('Faster registers');
			await clickButton(shell, 'Later');
			await waitFor(async () => (await dialogText(shell)) === '', 5_000);
			await new Promise((r) => setTimeout(r, 12_000));
			expect(await dialogText(shell)).toBe('');
		} finally {
			await shell.close();
		}
	});

	test('a package signed with another key ends in Update Error and nothing is installed', async () => {
		test.setTimeout(120_000);
		release('theirs');
		const shell = await startDrivenShell(shellOptions());
		try {
			await waitFor(async () => (await dialogText(shell)).includes('Update Available'), 25_000);
			await clickButton(shell, 'Update & Restart');
			await waitFor(async () => (await dialogText(shell)).includes('Update Error'), 30_000);
			expect(await dialogText(shell)).toContain('Update refused: the package was signed with another key');
			expect(installedVersion()).toBeNull();
			// The refused download is gone too.
			expect(readdirSync(join(work, 'tmp'))).toEqual([]);
		} finally {
			await shell.close();
		}
	});

	test('the installer refuses a package signed with another key even when the client accepted it', async () => {
		test.setTimeout(120_000);
		release('theirs');
		const shell = await startDrivenShell(shellOptions(readFileSync(join(work, 'theirs.pub')).toString('base64')));
		try {
			await waitFor(async () => (await dialogText(shell)).includes('Update Available'), 25_000);
			await clickButton(shell, 'Update & Restart');
			await waitFor(async () => (await dialogText(shell)).includes('Update Error'), 60_000);
			expect(await dialogText(shell)).toContain(
				'The update could not be installed: Update refused: the package was signed with another key'
			);
			expect(installedVersion()).toBeNull();
			expect(readdirSync(join(work, 'tmp'))).toEqual([]);
		} finally {
			await shell.close();
		}
	});

	test('a package signed with our key is installed and the dialog offers the restart', async () => {
		test.setTimeout(180_000);
		release('ours');
		const shell = await startDrivenShell(shellOptions());
		try {
			await waitFor(async () => (await dialogText(shell)).includes('Update Available'), 25_000);
			await clickButton(shell, 'Update & Restart');
			await waitFor(async () => (await dialogText(shell)).includes('Update Ready'), 120_000);
			expect(await dialogText(shell)).toContain(
				'The update has been downloaded and is ready to install. Ostrel will restart to apply the update.'
			);
			expect(installedVersion()).toBe(newer);
			// The repacked package carries this build's program, which names the build's version.
			expect(run('/usr/bin/ostrel', ['--version']).trim()).toBe('ostrel 0.2.2');
		} finally {
			await shell.close();
		}
	});
});
