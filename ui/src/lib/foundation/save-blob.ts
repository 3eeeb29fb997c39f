// The one way bytes made or fetched by the page are handed to the user as a file.

/** Hands bytes to the user as a download under `fileName`. */
export function saveBlob(blob: Blob, fileName: string): void {
	const url = URL.createObjectURL(blob);
	const link = document.createElement('a');
	link.href = url;
	link.download = fileName;
	link.style.display = 'none';
	document.body.appendChild(link);
	try {
		link.click();
	} finally {
		link.remove();
		// Released on the next task: some engines resolve the link's URL only after the click returns.
		setTimeout(() => URL.revokeObjectURL(url), 0);
	}
}
