// The latest page data a screen was handed as a promise: a reload keeps the last result on
// screen until the new one arrives, so only the first read shows the skeleton.

export interface Settled<T> {
	readonly value: (T & { loadError: string | null }) | null;
}

export function settle<T>(source: () => Promise<T & { loadError: string | null }>): Settled<T> {
	let value = $state.raw<(T & { loadError: string | null }) | null>(null);
	$effect(() => {
		let current = true;
		source().then(
			(result) => {
				if (current) value = result;
			},
			(error: unknown) => {
				console.error('[directory page data]', error);
				if (current) value = { loadError: error instanceof Error ? error.message : '' } as T & { loadError: string };
			}
		);
		return () => {
			current = false;
		};
	});
	return {
		get value() {
			return value;
		}
	};
}
