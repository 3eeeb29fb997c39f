import type { BulkAction } from '$lib/components/data-table';

/**
 * Bulk actions that ask first: each opens the page's own dialog (a confirmation or a form)
 * over the selected rows and settles when the dialog does, so the table clears its selection
 * and reloads only after the dialog's work succeeded.
 */
export class BulkActionGate<T> {
	/** The rows the open dialog works on. */
	rows = $state<T[]>([]);
	#settle: ((done: boolean) => void) | null = null;

	ask(records: T[], openIt: () => void): Promise<boolean> {
		this.#settle?.(false);
		this.rows = records;
		openIt();
		return new Promise((resolve) => (this.#settle = resolve));
	}

	/** For the dialog: its work succeeded (`true`) or it was cancelled or failed. */
	finish(done: boolean): void {
		this.#settle?.(done);
		this.#settle = null;
	}

	/**
	 * A bulk action that opens its dialog. With `keepSelection` the table neither clears nor
	 * reloads afterwards (a dialog that only shows something, such as a link).
	 */
	action(label: string, openIt: () => void, options: { keepSelection?: boolean } = {}): BulkAction<T> {
		return {
			label,
			run: async (records) => {
				const done = await this.ask(records, openIt);
				return options.keepSelection ? false : done;
			}
		};
	}
}
