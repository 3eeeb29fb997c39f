/** The reply's JSON object, or null when the body is not a JSON object. */
export function parseJsonObject(text: string): Record<string, unknown> | null {
	try {
		const value: unknown = JSON.parse(text);
		return typeof value === 'object' && value !== null && !Array.isArray(value)
			? (value as Record<string, unknown>)
			: null;
	} catch {
		return null;
	}
}

/** A text field of a JSON reply, when present and not empty. */
export function textField(reply: Record<string, unknown> | null, field: string): string | undefined {
	const value = reply?.[field];
	return typeof value === 'string' && value !== '' ? value : undefined;
}

export async function readJsonObject(response: Response): Promise<Record<string, unknown> | null> {
	try {
		return parseJsonObject(await response.text());
	} catch {
		return null;
	}
}
