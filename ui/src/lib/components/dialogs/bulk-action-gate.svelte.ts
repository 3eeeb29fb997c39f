/**
 * A bulk action that opens a dialog settles when the dialog does, so the table clears its
 * selection and reloads only after the dialog's work succeeded.
 */
export class DialogGate<T> {
	rows = $state<T[]>([]);
	#settle: ((done: boolean) => void) | null = null;

	ask(records: T[], openIt: () => void): Promise<boolean> {
		this.#settle?.(false);
		this.rows = records;
		openIt();
		return new Promise((resolve) => (this.#settle = resolve));
	}

	finish(done: boolean): void {
		this.#settle?.(done);
		this.#settle = null;
	}
}
