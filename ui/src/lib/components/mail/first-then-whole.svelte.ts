// A large list read in two parts: its newest rows first, enough to paint the first page, then
// the whole list, megabytes in a large project, which takes their place once it arrives.
export interface ListRead {
	loadError: string | null;
}

export class FirstThenWhole<T extends ListRead> {
	value = $state.raw<T | null>(null);
	// Once the whole list has shown, a reload waits for the whole list again rather than
	// shrinking the table to its newest rows for a moment.
	#wholeShown = false;

	/**
	 * Follows one pair of reads; for an effect, whose cleanup drops answers no longer wanted.
	 * A failed first read leaves the word to the whole read; `failed` makes the value shown when
	 * the whole read throws.
	 */
	follow(first: Promise<T>, whole: Promise<T>, failed: (message: string) => T): () => void {
		let wanted = true;
		let wholeAnswered = false;
		first.then(
			(value) => {
				if (wanted && !wholeAnswered && !this.#wholeShown && value.loadError === null) this.value = value;
			},
			() => {}
		);
		whole.then(
			(value) => {
				if (!wanted) return;
				wholeAnswered = true;
				this.value = value;
				this.#wholeShown = value.loadError === null;
			},
			(error: unknown) => {
				if (!wanted) return;
				wholeAnswered = true;
				this.value = failed(error instanceof Error ? error.message : '');
			}
		);
		return () => {
			wanted = false;
		};
	}
}
