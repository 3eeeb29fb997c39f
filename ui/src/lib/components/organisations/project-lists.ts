// The fixed choices of the project settings form: currencies and time zones.

export const CURRENCIES = [
	['AUD', 'Australian Dollar'],
	['USD', 'US Dollar'],
	['EUR', 'Euro'],
	['GBP', 'British Pound'],
	['JPY', 'Japanese Yen'],
	['INR', 'Indian Rupee'],
	['KRW', 'Korean Won'],
	['RUB', 'Russian Ruble'],
	['THB', 'Thai Baht'],
	['VND', 'Vietnamese Dong'],
	['TRY', 'Turkish Lira'],
	['CAD', 'Canadian Dollar'],
	['NZD', 'New Zealand Dollar'],
	['SGD', 'Singapore Dollar']
] as const;

export interface TimeZoneEntry {
	zone: string;
	label: string;
	offset: string;
}

/** Ordered by offset, Hawaii to Fiji. */
export const TIME_ZONES: readonly TimeZoneEntry[] = [
	['Pacific/Honolulu', 'Hawaii Time (US)', '-10:00'],
	['America/Anchorage', 'Alaska Time (US)', '-09:00'],
	['America/Los_Angeles', 'Pacific Time (US & Canada)', '-08:00'],
	['America/Vancouver', 'Pacific Time (Vancouver)', '-08:00'],
	['America/Denver', 'Mountain Time (US & Canada)', '-07:00'],
	['America/Phoenix', 'Arizona Time (US)', '-07:00'],
	['America/Chicago', 'Central Time (US & Canada)', '-06:00'],
	['America/Mexico_City', 'Mexico City Time', '-06:00'],
	['America/New_York', 'Eastern Time (US & Canada)', '-05:00'],
	['America/Bogota', 'Colombia Time', '-05:00'],
	['America/Halifax', 'Atlantic Time (Canada)', '-04:00'],
	['America/Santiago', 'Chile Time', '-04:00'],
	['America/Sao_Paulo', 'Brasilia Time', '-03:00'],
	['America/Argentina/Buenos_Aires', 'Argentina Time', '-03:00'],
	['Atlantic/South_Georgia', 'South Georgia Time', '-02:00'],
	['Atlantic/Azores', 'Azores Time', '-01:00'],
	['UTC', 'UTC (Coordinated Universal Time)', '+00:00'],
	['Europe/London', 'Greenwich Mean Time (London)', '+00:00'],
	['Europe/Paris', 'Central European Time (Paris)', '+01:00'],
	['Europe/Berlin', 'Central European Time (Berlin)', '+01:00'],
	['Africa/Lagos', 'West Africa Time', '+01:00'],
	['Europe/Athens', 'Eastern European Time (Athens)', '+02:00'],
	['Africa/Johannesburg', 'South Africa Time', '+02:00'],
	['Africa/Cairo', 'Egypt Time', '+02:00'],
	['Europe/Istanbul', 'Turkey Time', '+03:00'],
	['Europe/Moscow', 'Moscow Time', '+03:00'],
	['Asia/Riyadh', 'Arabia Time', '+03:00'],
	['Asia/Dubai', 'Gulf Time', '+04:00'],
	['Asia/Karachi', 'Pakistan Time', '+05:00'],
	['Asia/Kolkata', 'India Time', '+05:30'],
	['Asia/Dhaka', 'Bangladesh Time', '+06:00'],
	['Asia/Bangkok', 'Indochina Time', '+07:00'],
	['Asia/Jakarta', 'Western Indonesia Time', '+07:00'],
	['Asia/Singapore', 'Singapore Time', '+08:00'],
	['Asia/Shanghai', 'China Time', '+08:00'],
	['Australia/Perth', 'Australian Western Time (Perth)', '+08:00'],
	['Asia/Tokyo', 'Japan Time', '+09:00'],
	['Asia/Seoul', 'Korea Time', '+09:00'],
	['Australia/Adelaide', 'Australian Central Time (Adelaide)', '+09:30'],
	['Australia/Darwin', 'Australian Central Time (Darwin)', '+09:30'],
	['Australia/Sydney', 'Australian Eastern Time (Sydney)', '+10:00'],
	['Australia/Melbourne', 'Australian Eastern Time (Melbourne)', '+10:00'],
	['Australia/Brisbane', 'Australian Eastern Time (Brisbane)', '+10:00'],
	['Pacific/Auckland', 'New Zealand Time', '+12:00'],
	['Pacific/Fiji', 'Fiji Time', '+12:00']
].map(([zone, label, offset]) => ({ zone, label, offset }));

/** The time zones as the searchable picker shows them: the label, then the offset in brackets. */
export const TIME_ZONE_GROUPS: readonly { options: readonly { value: string; label: string }[] }[] = [
	{ options: TIME_ZONES.map((entry) => ({ value: entry.zone, label: `${entry.label} (${entry.offset})` })) }
];

/** The value field while unfocused: two decimals in the chosen currency, "" when empty. */
export function formatProjectValue(text: string, currency: string): string {
	const cleaned = text.replace(/[^0-9.]/g, '');
	if (!cleaned) return '';
	const amount = Number(cleaned);
	if (!Number.isFinite(amount)) return '';
	const code = CURRENCIES.some(([known]) => known === currency) ? currency : 'AUD';
	return new Intl.NumberFormat('en-AU', { style: 'currency', currency: code, minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(amount);
}
