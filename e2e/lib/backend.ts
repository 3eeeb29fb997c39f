// Starts a real ostrel-server for one test (or one file of tests): a free loopback port, a
// fresh data directory, demo data by default, and the UI's static build on the same origin.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export interface Mail {
	to: string;
	subject: string;
	text: string;
	createdAt: string;
}

export interface Backend {
	url: string;
	dataDir: string;
	mailbox(to: string): Promise<Mail[]>;
	latestCode(to: string): Promise<string>;
	stop(): Promise<void>;
}

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const serverBinary = process.env.OSTREL_SERVER_BINARY ?? join(repo, 'build', 'backend', 'ostrel-server');
const uiDir = join(repo, 'ui', 'build');

function freePort(): Promise<number> {
	return new Promise((resolvePort, reject) => {
		const probe = createServer();
		probe.unref();
		probe.on('error', reject);
		probe.listen(0, '127.0.0.1', () => {
			const address = probe.address();
			const port = typeof address === 'object' && address ? address.port : 0;
			probe.close(() => resolvePort(port));
		});
	});
}

async function waitForHealth(url: string, child: ChildProcess, output: () => string): Promise<void> {
	const deadline = Date.now() + 20_000;
	while (Date.now() < deadline) {
		if (child.exitCode !== null) {
			throw new Error(`ostrel-server exited with ${child.exitCode}:\n${output()}`);
		}
		try {
			const reply = await fetch(`${url}/api/health`);
			if (reply.ok) return;
		} catch {
			// not listening yet
		}
		await new Promise((r) => setTimeout(r, 50));
	}
	throw new Error(`ostrel-server did not answer /api/health within 20 s:\n${output()}`);
}

function stopProcess(child: ChildProcess): Promise<void> {
	if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
	return new Promise((resolveStop) => {
		const force = setTimeout(() => child.kill('SIGKILL'), 10_000);
		child.once('exit', () => {
			clearTimeout(force);
			resolveStop();
		});
		child.kill('SIGTERM');
	});
}

export async function startBackend(opts?: {
	seed?: 'demo' | 'none';
	env?: Record<string, string>;
}): Promise<Backend> {
	const port = await freePort();
	const url = `http://127.0.0.1:${port}`;
	const dataDir = mkdtempSync(join(tmpdir(), 'ostrel-e2e-'));
	const env = { ...process.env, ...opts?.env };

	if ((opts?.seed ?? 'demo') === 'demo') {
		const seeded = spawnSync(serverBinary, ['seed', '--demo', '--data-dir', dataDir], { env, encoding: 'utf8' });
		if (seeded.status !== 0) {
			rmSync(dataDir, { recursive: true, force: true });
			throw new Error(`ostrel-server seed --demo failed (${seeded.status}):\n${seeded.stderr}${seeded.error ?? ''}`);
		}
	}

	const args = ['serve', '--dev', '--listen', `127.0.0.1:${port}`, '--data-dir', dataDir, '--ui-dir', uiDir, '--public-url', url];
	const child = spawn(serverBinary, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
	let log = '';
	child.stderr?.on('data', (chunk: Buffer) => {
		log = (log + chunk.toString()).slice(-20_000);
	});

	try {
		await waitForHealth(url, child, () => log);
	} catch (error) {
		await stopProcess(child);
		rmSync(dataDir, { recursive: true, force: true });
		throw error;
	}

	const mailbox = async (to: string): Promise<Mail[]> => {
		const reply = await fetch(`${url}/api/dev/mailbox?to=${encodeURIComponent(to)}`);
		if (!reply.ok) throw new Error(`dev mailbox answered ${reply.status}`);
		const body = (await reply.json()) as { success: boolean; messages: Mail[] };
		return body.messages;
	};

	return {
		url,
		dataDir,
		mailbox,
		async latestCode(to: string): Promise<string> {
			const deadline = Date.now() + 5_000;
			for (;;) {
				for (const mail of await mailbox(to)) {
					const code = /\b(\d{6})\b/.exec(mail.text);
					if (code) return code[1];
				}
				if (Date.now() > deadline) throw new Error(`no verification code was mailed to ${to}`);
				await new Promise((r) => setTimeout(r, 100));
			}
		},
		async stop(): Promise<void> {
			await stopProcess(child);
			rmSync(dataDir, { recursive: true, force: true });
		}
	};
}
