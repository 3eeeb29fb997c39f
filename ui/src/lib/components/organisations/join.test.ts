import { describe, expect, it } from 'vitest';
import { joinSearchPath, placeOf, statusLabel } from './join';

describe('join dialog data', () => {
	it.each([
		[{ name: ' Acme ', businessNumber: '', country: '' }, '/api/organisations/search?name=Acme'],
		[{ name: '', businessNumber: '12 345-6.7', country: ' Australia ' }, '/api/organisations/search?businessNumber=1234567&country=Australia'],
		[{ name: 'A B', businessNumber: ' ', country: '' }, '/api/organisations/search?name=A+B']
	])('searches %j at %s', (fields, path) => {
		expect(joinSearchPath(fields)).toBe(path);
	});

	it('joins the known parts of a place with commas', () => {
		expect(placeOf({ id: '1', name: 'x', address: { city: 'Perth', state: '', country: 'Australia' } })).toBe('Perth, Australia');
		expect(placeOf({ id: '1', name: 'x', address: null })).toBe('');
	});

	it('shows unknown statuses unchanged', () => {
		expect(statusLabel('pending')).toBe('Pending');
		expect(statusLabel('on_hold')).toBe('on_hold');
	});
});
