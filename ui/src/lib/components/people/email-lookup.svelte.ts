// Whether the person being typed in already has an account, and where they belong. Only the
// last change within the delay is looked up; whichever reply arrives last is shown.
import type { JsonResult } from '$lib/foundation/api';
import { looksLikeEmail } from './account-rules';
import type { LookupResult } from './directory-api';

export const LOOKUP_DELAY_MS = 500;

type Query = (email: string) => Promise<JsonResult<LookupResult>>;

export class EmailLookup {
	result = $state<LookupResult | null>(null);
	waiting = $state(false);
	private timer: ReturnType<typeof setTimeout> | undefined;
	private filledFor: string | null = null;

	constructor(private readonly query: Query) {}

	/** Called on every change of the e-mail field. */
	change(text: string): void {
		clearTimeout(this.timer);
		const email = text.trim();
		if (email === '') {
			this.waiting = false;
			this.result = null;
			return;
		}
		if (!looksLikeEmail(email)) {
			this.waiting = false;
			return;
		}
		this.waiting = true;
		this.timer = setTimeout(() => void this.run(email), LOOKUP_DELAY_MS);
	}

	private async run(email: string): Promise<void> {
		try {
			const { ok, reply } = await this.query(email);
			this.result = ok && reply.success ? reply : null;
		} catch (error) {
			console.error('[EmailLookup]', error);
			this.result = null;
		} finally {
			this.waiting = false;
		}
	}

	get exists(): boolean {
		return this.result?.exists === true;
	}

	/**
	 * The found person's names the first time they are found; null afterwards, so that what
	 * the user then types stays until someone else is found.
	 */
	takeNewUser(): LookupResult['user'] | null {
		const user = this.exists ? this.result?.user : null;
		if (!user || user.id === this.filledFor) return null;
		this.filledFor = user.id;
		return user;
	}

	/** Closing a dialog forgets everything and stops the pending lookup. */
	reset(): void {
		clearTimeout(this.timer);
		this.waiting = false;
		this.result = null;
		this.filledFor = null;
	}
}
