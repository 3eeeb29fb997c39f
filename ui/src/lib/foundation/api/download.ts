import { saveBlob } from '../save-blob';
import { apiFetch } from './fetch';
import { detectPlatform } from './platform';
import { resolveApiUrl } from './url';

function clickLink(href: string, fileName: string): void {
	const link = document.createElement('a');
	link.href = href;
	link.download = fileName;
	link.style.display = 'none';
	document.body.appendChild(link);
	link.click();
	link.remove();
}

/**
 * Saves a backend file under `fileName`. The web view cannot reach the backend itself on the
 * desktop, so there the bytes come through `apiFetch` and are handed over by `saveBlob`.
 */
export async function downloadFile(url: string, fileName: string): Promise<void> {
	if (detectPlatform() !== 'desktop') {
		clickLink(resolveApiUrl(url), fileName);
		return;
	}
	const response = await apiFetch(url);
	if (!response.ok) throw new Error(`Download failed: ${response.status}`);
	saveBlob(await response.blob(), fileName);
}
