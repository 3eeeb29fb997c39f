import { previewObjectUrl } from '$lib/foundation/file-transfer';

const PRINT_DELAY_MS = 500;

/**
 * Prints a backend file through a hidden frame: on the desktop from fetched bytes, elsewhere
 * from the backend URL. The frame and the object URL go once printing is over.
 */
export async function printFile(path: string): Promise<void> {
	const { url, release } = await previewObjectUrl(path);
	const frame = document.createElement('iframe');
	frame.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;visibility:hidden';
	frame.setAttribute('aria-hidden', 'true');
	let done = false;
	const finish = () => {
		if (done) return;
		done = true;
		frame.remove();
		release();
	};
	frame.addEventListener('load', () => {
		setTimeout(() => {
			const view = frame.contentWindow;
			if (!view) return finish();
			view.addEventListener('afterprint', finish, { once: true });
			try {
				view.focus();
				view.print();
			} catch (error) {
				console.error('[Print]', error);
				finish();
			}
			// Engines that never report the end of printing still let the frame go.
			setTimeout(finish, 60_000);
		}, PRINT_DELAY_MS);
	});
	frame.src = url;
	document.body.appendChild(frame);
}
