// Everything the desktop window needs once its title bar is up: tabs restored, the zoom taken
// over from the web view, the document-wide input rules, and close requests turned into closing
// the window the desktop way.
import { currentAddress, desktopTabs } from './desktop-tabs';
import { installDocumentHandlers } from './document-handlers';
import { trackEditTarget } from './edit-actions';
import { zoom } from './commands';
import { closeWindow, interceptClose, webViewZoom } from './window-actions';

/** Starts the session; returns the undo. */
export function startDesktopSession(): () => void {
	desktopTabs.init(currentAddress());
	// A full page load starts the page afresh, but the web view keeps its zoom.
	void webViewZoom().then((factor) => factor !== null && zoom.adopt(factor));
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
