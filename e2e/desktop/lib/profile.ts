// Isolated per-test user directories and the shell's environment.
import { mkdtempSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(fileURLToPath(new URL('.', import.meta.url)), '../../..');
export const shellBinary = process.env.OSTREL_SHELL_BINARY ?? join(repoRoot, 'build/shell/ostrel');
/** The AddressSanitizer build (`make build-asan`), for start-up checks under the sanitizers. */
export const asanShellBinary = join(repoRoot, 'build/shell-asan/ostrel');
export const appId = process.env.OSTREL_APP_ID ?? 'com.ostrel.desktop';

export interface Profile {
	root: string;
	dataDir: string; // XDG_DATA_HOME
	configDir: string; // XDG_CONFIG_HOME
	cacheDir: string; // XDG_CACHE_HOME
	runtimeDir: string; // XDG_RUNTIME_DIR
	/** The XDG variables pointing into this profile. */
	env: Record<string, string>;
	/** Where the shell keeps its own data for this profile: `$XDG_DATA_HOME/<app id>`. */
	appDataDir: string;
	appConfigDir: string;
	remove(): void;
}

/** Fresh XDG directories; keep one profile across restarts to test persistence. */
export function createProfile(): Profile {
	const root = mkdtempSync(join(tmpdir(), 'ostrel-e2e-'));
	const dirs = {
		dataDir: join(root, 'data'),
		configDir: join(root, 'config'),
		cacheDir: join(root, 'cache'),
		runtimeDir: join(root, 'runtime')
	};
	for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true, mode: 0o700 });
	return {
		root,
		...dirs,
		env: {
			XDG_DATA_HOME: dirs.dataDir,
			XDG_CONFIG_HOME: dirs.configDir,
			XDG_CACHE_HOME: dirs.cacheDir,
			XDG_RUNTIME_DIR: dirs.runtimeDir
		},
		appDataDir: join(dirs.dataDir, appId),
		appConfigDir: join(dirs.configDir, appId),
		remove: () => rmSync(root, { recursive: true, force: true })
	};
}

/** The environment a shell process gets: ours, minus anything that would leak in, plus overrides. */
export function shellEnv(...parts: Record<string, string | undefined>[]): Record<string, string> {
	const env: Record<string, string> = {};
	for (const [k, v] of Object.entries(process.env)) {
		if (v !== undefined && !k.startsWith('XDG_') && k !== 'DBUS_SESSION_BUS_ADDRESS' && k !== 'DISPLAY' && k !== 'WAYLAND_DISPLAY') {
			env[k] = v;
		}
	}
	env.LANG = env.LANG ?? 'C.UTF-8';
	// Keep GTK from starting an accessibility bus in every test.
	env.NO_AT_BRIDGE = '1';
	env.GTK_A11Y = 'none';
	for (const part of parts) for (const [k, v] of Object.entries(part)) if (v !== undefined) env[k] = v;
	return env;
}
