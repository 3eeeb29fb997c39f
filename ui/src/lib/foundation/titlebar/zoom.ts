// Zoom of the window's web view, one factor per window, in steps of a tenth.

export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 2;
export const DEFAULT_ZOOM = 1;

// Rounding to tenths keeps repeated steps from drifting (1.1 + 0.1 is 1.2000000000000002).
const toTenth = (value: number): number => Math.round(value * 10) / 10;

/** The next factor up, or null when already at the top. */
export function zoomedIn(factor: number): number | null {
	return factor >= MAX_ZOOM ? null : Math.min(MAX_ZOOM, toTenth(factor + 0.1));
}

/** The next factor down, or null when already at the bottom. */
export function zoomedOut(factor: number): number | null {
	return factor <= MIN_ZOOM ? null : Math.max(MIN_ZOOM, toTenth(factor - 0.1));
}

export interface ZoomControl {
	zoomIn(): void;
	zoomOut(): void;
	reset(): void;
	factor(): number;
	/** Takes over the factor the web view already has, without applying it again. */
	adopt(factor: number): void;
}

/** Keeps this window's factor and hands every change to `apply`. */
export function createZoomControl(apply: (factor: number) => void): ZoomControl {
	let current = DEFAULT_ZOOM;
	const change = (next: number | null): void => {
		if (next === null) return;
		current = next;
		apply(next);
	};
	return {
		zoomIn: () => change(zoomedIn(current)),
		zoomOut: () => change(zoomedOut(current)),
		reset: () => change(DEFAULT_ZOOM),
		factor: () => current,
		adopt: (factor) => {
			if (Number.isFinite(factor) && factor > 0) current = factor;
		}
	};
}
