/** Calls `run` once `wait` ms have passed without another call; `cancel` drops a pending call. */
export function debounce<A extends unknown[]>(run: (...args: A) => void, wait: number) {
	let timer: ReturnType<typeof setTimeout> | undefined;
	const call = (...args: A) => {
		clearTimeout(timer);
		timer = setTimeout(() => run(...args), wait);
	};
	call.cancel = () => clearTimeout(timer);
	return call;
}

/** How long text filters wait after the last keystroke. */
export const TYPING_DELAY = 300;
