import { describe, expect, it } from 'vitest';
import { cardState, formatCardNumber, formatExpiry, passesLuhn } from './card';

const NOW = new Date(Date.UTC(2026, 11, 16));

describe('card element states', () => {
	it.each([
		['nothing typed', { number: '', expiry: '', cvc: '' }, { empty: true, complete: false, error: null }],
		['a valid test card', { number: '4242 4242 4242 4242', expiry: '12 / 30', cvc: '123' }, { empty: false, complete: true, error: null }],
		['the declined test card is still complete', { number: '4000000000000002', expiry: '01/27', cvc: '123' }, { empty: false, complete: true, error: null }],
		['number unfinished', { number: '4242 4242', expiry: '12 / 30', cvc: '123' }, { empty: false, complete: false, error: null }],
		['no CVC', { number: '4242424242424242', expiry: '12 / 30', cvc: '' }, { empty: false, complete: false, error: null }],
		['a wrong check digit', { number: '4242424242424241', expiry: '12 / 30', cvc: '123' }, { empty: false, complete: false, error: 'Your card number is invalid.' }],
		['month 13', { number: '4242424242424242', expiry: '13 / 30', cvc: '123' }, { empty: false, complete: false, error: "Your card's expiration date is invalid." }],
		['last month', { number: '4242424242424242', expiry: '11 / 26', cvc: '123' }, { empty: false, complete: false, error: "Your card's expiration year is in the past." }],
		['this month', { number: '4242424242424242', expiry: '12 / 26', cvc: '123' }, { empty: false, complete: true, error: null }]
	])('%s', (_name, card, expected) => {
		expect(cardState(card, NOW)).toEqual(expected);
	});

	it('formats what is typed as the card shows it', () => {
		expect(formatCardNumber('4242-4242 42424242 99999')).toBe('4242 4242 4242 4242 999');
		expect(formatExpiry('1230')).toBe('12 / 30');
		expect(formatExpiry('1')).toBe('1');
		expect(passesLuhn('4000000000000002')).toBe(true);
	});
});
