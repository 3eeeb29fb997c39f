// Money is always shown in the "en-AU" currency format with two decimals, in the record's currency.
export function formatMoney(amount: number | null | undefined, currency = 'AUD'): string {
	const value = typeof amount === 'number' && Number.isFinite(amount) ? amount : 0;
	try {
		return new Intl.NumberFormat('en-AU', {
			style: 'currency',
			currency,
			minimumFractionDigits: 2,
			maximumFractionDigits: 2
		}).format(value);
	} catch {
		return new Intl.NumberFormat('en-AU', { style: 'currency', currency: 'AUD' }).format(value);
	}
}
