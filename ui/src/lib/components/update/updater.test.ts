import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BridgeEvent, OstrelBridge } from '$lib/foundation/bridge';
import { installFakeBridge, removeFakeBridge } from '$lib/foundation/testing/fake-bridge';
import { percentOf, PROGRESS_EVENT, Updater, type DownloadEvent, type UpdateInfo } from './updater.svelte';

const offer: UpdateInfo = { version: '0.3.0', currentVersion: '0.2.2', date: '2026-12-18T02:00:00Z', body: 'Faster registers', rawJson: {} };

describe('percentOf', () => {
	it.each([
		[0, 1000, 0],
		[1, 1000, 0],
		[5, 1000, 1],
		[333, 1000, 33],
		[335, 1000, 34],
		[999, 1000, 100],
		[1000, 1000, 100],
		[5000, 0, 0],
		[0, 0, 0]
	])('%i of %i bytes is %i percent', (progress, total, percent) => {
		expect(percentOf(progress, total)).toBe(percent);
	});
});

/** The shell's side: answers the updater commands and plays progress events to the listener. */
function scriptShell(options: {
	check?: () => Promise<unknown>;
	events?: DownloadEvent[];
	install?: () => Promise<unknown>;
	/** Runs after each event reached the listeners. */
	afterEvent?: () => void;
}) {
	installFakeBridge({ status: 200 });
	const shell = window.__OSTREL__ as OstrelBridge;
	const listeners = new Map<number, (event: BridgeEvent<DownloadEvent>) => void>();
	shell.listen = (async (event: string, handler: (event: BridgeEvent<DownloadEvent>) => void) => {
		expect(event).toBe(PROGRESS_EVENT);
		listeners.set(listeners.size + 1, handler);
		return listeners.size;
	}) as OstrelBridge['listen'];
	shell.unlisten = vi.fn(async (_event: string, id: number) => {
		listeners.delete(id);
	});
	shell.invoke = vi.fn(async (command: string) => {
		if (command === 'updater.check') return options.check ? options.check() : offer;
		if (command === 'updater.download_and_install') {
			for (const payload of options.events ?? []) {
				for (const handler of listeners.values()) handler({ event: PROGRESS_EVENT, payload });
				options.afterEvent?.();
			}
			return options.install ? options.install() : null;
		}
		if (command === 'process.restart') throw new Error('exec failed');
		return null;
	}) as OstrelBridge['invoke'];
	return { shell, listeners };
}

describe('Updater', () => {
	let errors: ReturnType<typeof vi.spyOn>;
	beforeEach(() => {
		errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
	});
	afterEach(() => {
		errors.mockRestore();
		removeFakeBridge();
	});

	it('offers a found update and stays idle without one or when the check fails', async () => {
		scriptShell({});
		const updater = new Updater();
		await updater.check();
		expect(updater.status).toEqual({ kind: 'available', version: '0.3.0', body: 'Faster registers', currentVersion: '0.2.2' });
		expect(updater.update).toEqual(offer);

		scriptShell({ check: async () => ({ ...offer, body: undefined }) });
		await updater.check();
		expect(updater.status).toMatchObject({ kind: 'available', body: '' });

		scriptShell({ check: async () => null });
		await updater.check();
		expect(updater.status).toEqual({ kind: 'idle' });

		scriptShell({ check: () => Promise.reject(new Error('offline')) });
		await updater.check();
		expect(updater.status).toEqual({ kind: 'idle' });
		expect(errors).toHaveBeenCalledWith('Update check failed:', expect.any(Error));
	});

	it('follows the download events to ready and lets go of its listener', async () => {
		const statuses: unknown[] = [];
		const { listeners } = scriptShell({
			events: [
				{ event: 'Started', data: { contentLength: 1000 } },
				{ event: 'Progress', data: { chunkLength: 400 } },
				{ event: 'Progress', data: { chunkLength: 600 } },
				{ event: 'Finished' }
			],
			afterEvent: () => statuses.push({ ...updater.status })
		});
		const updater = new Updater();
		await updater.check();
		await updater.downloadAndInstall();
		expect(statuses).toEqual([
			{ kind: 'downloading', progress: 0, total: 1000 },
			{ kind: 'downloading', progress: 400, total: 1000 },
			{ kind: 'downloading', progress: 1000, total: 1000 },
			{ kind: 'ready' }
		]);
		expect(updater.status).toEqual({ kind: 'ready' });
		expect(listeners.size).toBe(0);
	});

	it('reports progress against an unknown length as 0 until ready', async () => {
		const seen: unknown[] = [];
		const { shell } = scriptShell({
			events: [
				{ event: 'Started', data: {} },
				{ event: 'Progress', data: { chunkLength: 300 } }
			],
			install: async () => {
				seen.push({ ...updater.status });
				return null;
			}
		});
		const updater = new Updater();
		await updater.check();
		await updater.downloadAndInstall();
		expect(seen).toEqual([{ kind: 'downloading', progress: 300, total: 0 }]);
		expect(updater.status).toEqual({ kind: 'ready' });
		expect(shell.invoke).toHaveBeenCalledWith('updater.download_and_install');
	});

	it('ends a refused download in the error state with the shell message, and retries', async () => {
		let attempt = 0;
		scriptShell({
			install: async () => {
				attempt += 1;
				if (attempt === 1) throw new Error('Update refused: the package was signed with another key');
				if (attempt === 2) throw {};
				return null;
			}
		});
		const updater = new Updater();
		await updater.check();
		await updater.downloadAndInstall();
		expect(updater.status).toEqual({ kind: 'error', message: 'Update refused: the package was signed with another key' });
		expect(errors).toHaveBeenCalledWith('Update download failed:', expect.any(Error));
		await updater.downloadAndInstall();
		expect(updater.status).toEqual({ kind: 'error', message: 'Download failed' });
		await updater.downloadAndInstall();
		expect(updater.status).toEqual({ kind: 'ready' });
	});

	it('does nothing to download without a found update, and logs a failed restart', async () => {
		const { shell } = scriptShell({ check: async () => null });
		const updater = new Updater();
		await updater.check();
		await updater.downloadAndInstall();
		expect(updater.status).toEqual({ kind: 'idle' });
		expect(shell.invoke).not.toHaveBeenCalledWith('updater.download_and_install');
		await updater.restart();
		expect(errors).toHaveBeenCalledWith('Relaunch failed:', expect.any(Error));
	});
});
