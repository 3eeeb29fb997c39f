// Makes a test profile's default web browser the stand-in program of stand-in-browser.mjs, so
// that the shell's URL opener (the desktop's default handler for http and https) starts it.
import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Profile } from './profile';

const script = fileURLToPath(new URL('./stand-in-browser.mjs', import.meta.url));

/** Installs the stand-in; `program` is what the desktop starts for the app's links. Returns its log file. */
export function installStandInBrowser(profile: Profile, program: string): string {
	const logFile = join(profile.root, 'stand-in-browser.log');
	const launcher = join(profile.root, 'stand-in-browser');
	writeFileSync(launcher, `#!/bin/sh\nexec '${process.execPath}' '${script}' '${program}' "$1"\n`);
	chmodSync(launcher, 0o755);
	const applications = join(profile.dataDir, 'applications');
	mkdirSync(applications, { recursive: true });
	writeFileSync(
		join(applications, 'ostrel-test-browser.desktop'),
		`[Desktop Entry]\nType=Application\nName=Test browser\nExec=${launcher} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n`
	);
	writeFileSync(
		join(profile.configDir, 'mimeapps.list'),
		'[Default Applications]\nx-scheme-handler/http=ostrel-test-browser.desktop\nx-scheme-handler/https=ostrel-test-browser.desktop\n'
	);
	return logFile;
}
