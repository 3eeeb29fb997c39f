// Work the screen does not need at once: after the next paint, or one job at a time while
// the page is idle.

type Later = (run: () => void) => () => void;

const IDLE_FALLBACK_DELAY = 16;

const whenIdle: Later =
	typeof requestIdleCallback === 'function'
		? (run) => {
				const id = requestIdleCallback(run, { timeout: 1000 });
				return () => cancelIdleCallback(id);
			}
		: // Without idle callbacks (WebKit): a short wait, so that tasks already queued, such
			// as input that came during the frame, go first.
			(run) => {
				const id = setTimeout(run, IDLE_FALLBACK_DELAY);
				return () => clearTimeout(id);
			};

/**
 * Runs `run` once the next frame has been painted and the page is idle, so work the
 * screen does not need (such as writing the address, a few milliseconds of the browser's
 * own) stays off an interaction and out of the way of the next one. Where frames do not
 * come (a hidden window) it runs after `latest` ms all the same; once the frame has come,
 * that wait no longer counts, so a long interaction does not pull the work into its frame.
 * The returned function cancels the work if it has not run yet.
 */
export function afterPaint(run: () => void, latest = 100): () => void {
	let done = false;
	let framed = false;
	let cancelIdle = () => {};
	const once = () => {
		if (done) return;
		done = true;
		run();
	};
	const frame =
		typeof requestAnimationFrame === 'function'
			? requestAnimationFrame(() => {
					framed = true;
					cancelIdle = whenIdle(once);
				})
			: undefined;
	const timer = setTimeout(() => {
		if (!framed) once();
	}, latest);
	return () => {
		done = true;
		if (frame !== undefined) cancelAnimationFrame(frame);
		clearTimeout(timer);
		cancelIdle();
	};
}

/**
 * Runs the jobs one by one, each when the page is idle, so none of them holds up a
 * keystroke or a click for long. The returned function drops the jobs not yet run.
 */
export function runWhenIdle(jobs: readonly (() => void)[]): () => void {
	let next = 0;
	let cancel = () => {};
	const step = () => {
		if (next >= jobs.length) return;
		jobs[next++]();
		cancel = whenIdle(step);
	};
	cancel = whenIdle(step);
	return () => cancel();
}
