// The arithmetic of the image cropper: which part of the picture the frame covers, and what the
// cropped file is called.

export interface CropArea {
	sx: number;
	sy: number;
	sw: number;
	sh: number;
}

/**
 * The area of an image of `width`×`height` under a frame of `aspect` (width / height), zoomed in
 * `zoom` times (1 = the largest frame that fits) and centred at (`centreX`, `centreY`) in image
 * pixels. The frame never leaves the image.
 */
export function cropArea(width: number, height: number, aspect: number, zoom: number, centreX: number, centreY: number): CropArea {
	let sw = Math.min(width, height * aspect);
	let sh = sw / aspect;
	const scale = Math.max(1, zoom);
	sw /= scale;
	sh /= scale;
	const sx = Math.min(Math.max(centreX - sw / 2, 0), width - sw);
	const sy = Math.min(Math.max(centreY - sh / 2, 0), height - sh);
	return { sx, sy, sw, sh };
}

/** The cropped file keeps PNG and WebP; everything else becomes JPEG. */
export function croppedType(type: string): 'image/png' | 'image/webp' | 'image/jpeg' {
	return type === 'image/png' || type === 'image/webp' ? type : 'image/jpeg';
}

/** `logo.png`, `photo.webp`, `logo.jpg`: the extension follows the type. */
export function imageFileName(base: string, type: string): string {
	const cropped = croppedType(type);
	return `${base}.${cropped === 'image/png' ? 'png' : cropped === 'image/webp' ? 'webp' : 'jpg'}`;
}
