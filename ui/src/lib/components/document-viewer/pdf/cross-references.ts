// Document numbers found in a drawing's text, resolved to documents of the project.

/**
 * One to three capital letters, an optional "-" or ".", two to four digits, optionally "." and
 * one or two digits, as a whole word. Linear on any input: no nested repetition.
 */
const DOCUMENT_NUMBER = /(?<![A-Za-z0-9_.-])[A-Z]{1,3}[-.]?\d{2,4}(?:\.\d{1,2})?(?![A-Za-z0-9_]|\.\d)/g;

export function findDocumentNumbers(text: string): string[] {
	return [...text.matchAll(DOCUMENT_NUMBER)].map((m) => m[0]);
}

/** Looks up numbers in batches: `lookup` answers number → document id for the numbers it found. */
export type NumberLookup = (numbers: string[]) => Promise<Record<string, string>>;

/** Number → document id or null (not in the project); kept for the viewer's life. */
export class CrossReferenceCache {
	private readonly known = new Map<string, string | null>();
	private readonly pending = new Map<string, Promise<void>>();
	private readonly lookup: NumberLookup;

	constructor(lookup: NumberLookup) {
		this.lookup = lookup;
	}

	get(number: string): string | null | undefined {
		return this.known.get(number);
	}

	/**
	 * Resolves the numbers not asked about before; misses are remembered as none, and a failed
	 * call remembers every asked number as none (lookups never report errors).
	 */
	async resolve(numbers: Iterable<string>): Promise<Map<string, string>> {
		const unique = [...new Set(numbers)];
		const missing = unique.filter((n) => !this.known.has(n) && !this.pending.has(n));
		if (missing.length > 0) {
			const batch = this.lookup(missing).then(
				(found) => {
					for (const n of missing) {
						const id = found[n];
						this.known.set(n, typeof id === 'string' && id ? id : null);
					}
				},
				() => {
					for (const n of missing) this.known.set(n, null);
				}
			);
			for (const n of missing) this.pending.set(n, batch);
			void batch.finally(() => {
				for (const n of missing) this.pending.delete(n);
			});
		}
		// Also waits for numbers another page asked about a moment ago.
		await Promise.all(unique.map((n) => this.pending.get(n)).filter((p) => p !== undefined));
		const out = new Map<string, string>();
		for (const n of unique) {
			const id = this.known.get(n);
			if (id) out.set(n, id);
		}
		return out;
	}
}
