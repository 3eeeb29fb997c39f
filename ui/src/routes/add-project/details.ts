/** The details step's PATCH body, or null when nothing was entered (then nothing is sent). */
export function projectDetailsPayload(details: Record<string, string>): Record<string, string> | null {
	const body: Record<string, string> = {};
	for (const [field, value] of Object.entries(details)) if (value.trim()) body[field] = value.trim();
	return Object.keys(body).length > 0 ? body : null;
}
