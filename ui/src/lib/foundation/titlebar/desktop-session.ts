// Everything the desktop window needs once its title bar is up: tabs restored, the document-wide
// input rules, and close requests turned into closing the window the desktop way.
import { currentAddress, desktopTabs } from './desktop-tabs';
import { installDocumentHandlers } from './document-handlers';
import { trackEditTarget } from './edit-actions';
import { closeWindow, interceptClose } from './window-actions';

/** Starts the session; returns the undo. */
export function startDesktopSession(): () => void {
	desktopTabs.init(currentAddress());
	const stopHandlers = installDocumentHandlers();
	const stopTracking = trackEditTarget();
	let stopped = false;
	let stopIntercepting: (() => void) | undefined;
	interceptClose(() => void closeWindow())
		.then((undo) => (stopped ? undo() : (stopIntercepting = undo)))
		.catch((error) => console.error('[TitleBar] close interception failed', error));
	return () => {
		stopped = true;
		stopHandlers();
		stopTracking();
		stopIntercepting?.();
	};
}
