// A scripted stand-in for the shell's bridge, recording every command.
import type { OstrelBridge } from '../bridge';

export interface Call {
	command: string;
	args?: Record<string, unknown>;
	body?: Uint8Array | ArrayBuffer;
}

export interface FakeReply {
	status: number;
	statusText?: string;
	headers?: [string, string][];
	/** Chunks returned by successive body reads, without the flag byte. */
	chunks?: string[];
}

const encoder = new TextEncoder();

function withFlag(bytes: Uint8Array, flag: number): Uint8Array {
	const out = new Uint8Array(bytes.byteLength + 1);
	out.set(bytes);
	out[bytes.byteLength] = flag;
	return out;
}

export function installFakeBridge(reply: FakeReply, backendUrl = 'https://api.ostrel.test/') {
	const calls: Call[] = [];
	const chunks = [...(reply.chunks ?? [])];
	let gate: Promise<void> = Promise.resolve();
	const fake: OstrelBridge = {
		async invoke<T>(command: string, args?: Record<string, unknown>, body?: Uint8Array | ArrayBuffer) {
			calls.push({ command, args, body });
			await gate;
			switch (command) {
				case 'http.fetch':
					return 7 as T;
				case 'http.fetch_send':
					return {
						status: reply.status,
						statusText: reply.statusText ?? '',
						url: String(calls[0]?.args?.url ?? ''),
						headers: reply.headers ?? [],
						rid: 9
					} as T;
				case 'http.fetch_read_body': {
					const next = chunks.shift();
					return (next === undefined ? withFlag(new Uint8Array(), 1) : withFlag(encoder.encode(next), 0)) as T;
				}
				case 'notification.is_permission_granted':
					return false as T;
				case 'notification.request_permission':
					return 'granted' as T;
				default:
					return null as T;
			}
		},
		listen: async () => 1,
		unlisten: async () => undefined,
		emit: async () => undefined,
		config: {
			appName: 'Ostrel',
			version: '0.2.2',
			identifier: 'com.ostrel.desktop',
			backendUrl,
			deepLinkScheme: 'ostrel',
			productSite: 'https://ostrel.com',
			supportEmail: 'support@ostrel.com'
		},
		windowLabel: 'main'
	};
	window.__OSTREL__ = fake;
	return {
		calls,
		commands: () => calls.map((call) => call.command),
		/** Holds every later command until the returned release is called. */
		hold(): () => void {
			let release!: () => void;
			gate = new Promise((resolve) => (release = resolve));
			return release;
		}
	};
}

export function removeFakeBridge(): void {
	delete window.__OSTREL__;
	delete window.__OSTREL_INTERNALS__;
}
