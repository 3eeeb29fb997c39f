// The desktop client's update flow: check once, offer, download and install with progress,
// restart. The shell does the work (manifest, signature check, install); this holds the status
// the dialog shows.
import { bridge, type BridgeEvent } from '$lib/foundation/bridge';

export interface UpdateInfo {
	version: string;
	currentVersion: string;
	date: string;
	body: string;
	rawJson: unknown;
}

export type UpdateStatus =
	| { kind: 'idle' }
	| { kind: 'checking' }
	| { kind: 'available'; version: string; body: string; currentVersion: string }
	| { kind: 'downloading'; progress: number; total: number }
	| { kind: 'ready' }
	| { kind: 'error'; message: string };

/** Progress events of the shell's download-and-install command. */
export type DownloadEvent =
	| { event: 'Started'; data: { contentLength?: number } }
	| { event: 'Progress'; data: { chunkLength: number } }
	| { event: 'Finished'; data?: unknown };

export const PROGRESS_EVENT = 'updater-progress';

/** The shown percentage: rounded share of the expected bytes, 0 while the length is unknown. */
export function percentOf(progress: number, total: number): number {
	return total > 0 ? Math.round((progress / total) * 100) : 0;
}

function messageOf(error: unknown): string {
	if (error instanceof Error && error.message) return error.message;
	if (typeof error === 'string' && error) return error;
	return 'Download failed';
}

export class Updater {
	status = $state<UpdateStatus>({ kind: 'idle' });
	/** The update the last check found; a download uses it. */
	update: UpdateInfo | null = null;

	async check(): Promise<void> {
		this.status = { kind: 'checking' };
		try {
			const found = await bridge().invoke<UpdateInfo | null>('updater.check');
			if (found) {
				this.update = found;
				this.status = {
					kind: 'available',
					version: found.version,
					body: found.body ?? '',
					currentVersion: found.currentVersion
				};
			} else {
				this.status = { kind: 'idle' };
			}
		} catch (error) {
			console.error('Update check failed:', error);
			this.status = { kind: 'idle' };
		}
	}

	async downloadAndInstall(): Promise<void> {
		if (!this.update) {
			this.status = { kind: 'idle' };
			return;
		}
		const shell = bridge();
		let progress = 0;
		let total = 0;
		const onEvent = ({ payload }: BridgeEvent<DownloadEvent>) => {
			switch (payload.event) {
				case 'Started':
					total = payload.data?.contentLength ?? 0;
					progress = 0;
					this.status = { kind: 'downloading', progress, total };
					break;
				case 'Progress':
					progress += payload.data.chunkLength;
					this.status = { kind: 'downloading', progress, total };
					break;
				case 'Finished':
					this.status = { kind: 'ready' };
					break;
			}
		};
		let listener: number | null = null;
		try {
			listener = await shell.listen<DownloadEvent>(PROGRESS_EVENT, onEvent);
			await shell.invoke('updater.download_and_install');
			this.status = { kind: 'ready' };
		} catch (error) {
			console.error('Update download failed:', error);
			this.status = { kind: 'error', message: messageOf(error) };
		} finally {
			if (listener !== null) void shell.unlisten(PROGRESS_EVENT, listener).catch(() => undefined);
		}
	}

	async restart(): Promise<void> {
		try {
			await bridge().invoke('process.restart');
		} catch (error) {
			console.error('Relaunch failed:', error);
		}
	}
}
