// The network state, following the web view's online and offline events. Changes after the first
// reading are announced with a toast and, when the window is in the background, a notification.
import { notifyDesktop } from '../api';
import { toast } from '../toast';

class NetworkState {
	isOnline = $state(true);
	connectionType = $state<'unknown' | 'none'>('unknown');
	initialized = $state(false);

	private set(online: boolean): void {
		this.isOnline = online;
		this.connectionType = online ? 'unknown' : 'none';
	}

	/** Takes the first reading silently and starts following the events; returns the stop function. */
	start(): () => void {
		this.set(navigator.onLine);
		this.initialized = true;
		const online = () => this.change(true);
		const offline = () => this.change(false);
		window.addEventListener('online', online);
		window.addEventListener('offline', offline);
		return () => {
			window.removeEventListener('online', online);
			window.removeEventListener('offline', offline);
		};
	}

	private change(online: boolean): void {
		if (online === this.isOnline) return;
		this.set(online);
		if (online) {
			toast.success("You're back online");
			void notifyDesktop('Network Restored', "You're back online");
		} else {
			toast.error("You're offline", { description: 'Some features may be unavailable' });
			void notifyDesktop('Network Lost', "You're offline — some features may be unavailable");
		}
	}
}

export const network = new NetworkState();
