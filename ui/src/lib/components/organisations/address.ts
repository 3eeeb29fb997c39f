// The main office's address as the set-up screens collect it.

export interface AddressFields {
	streetAddress1: string;
	city: string;
	state: string;
	postalCode: string;
	country: string;
}

export function emptyAddress(): AddressFields {
	return { streetAddress1: '', city: '', state: '', postalCode: '', country: '' };
}

/** Saved only once street, city or country is filled. */
export function addressWorthSaving(address: AddressFields): boolean {
	return [address.streetAddress1, address.city, address.country].some((value) => value.trim() !== '');
}

/** The "Main Office" request, each blank field left out. */
export function mainOfficePayload(address: AddressFields): Record<string, string> {
	const payload: Record<string, string> = { name: 'Main Office' };
	for (const [field, value] of Object.entries(address)) if (value.trim()) payload[field] = value.trim();
	return payload;
}
