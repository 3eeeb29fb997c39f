// Which rows of a long grid are worth building: those in view plus a margin.

export interface RowWindow {
	start: number;
	end: number;
	/** Space above the first built row, in pixels. */
	before: number;
	/** Space below the last built row, in pixels. */
	after: number;
}

export function rowWindow(total: number, rowHeight: number, scrollTop: number, viewHeight: number, overscan = 10): RowWindow {
	const first = Math.floor(Math.max(0, scrollTop) / rowHeight);
	const start = Math.max(0, Math.min(total, first - overscan));
	const end = Math.min(total, first + Math.ceil(Math.max(0, viewHeight) / rowHeight) + overscan);
	return { start, end, before: start * rowHeight, after: (total - end) * rowHeight };
}
