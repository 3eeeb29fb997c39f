// The one seam between the app and a payment provider. The card element and `createPaymentMethod`
// are the provider's; today the backend's stand-in plays that part, and a real provider's SDK
// would replace `standInProvider` (and the card element) without touching the screens.
import { failureText, sendJson, type Reply } from '$lib/foundation/api';
import { digitsOf, parseExpiry, type CardInput } from './card';

export type PaymentMethodResult = { paymentMethodId: string } | { error: string };

export interface PaymentProvider {
	createPaymentMethod(card: CardInput): Promise<PaymentMethodResult>;
}

export const PAYMENT_METHODS_PATH = '/api/billing/payment-methods';

/** The backend's stand-in: it turns a test card into a payment-method id, or declines it. */
export const standInProvider: PaymentProvider = {
	async createPaymentMethod(card) {
		const expiry = parseExpiry(card.expiry);
		const { ok, reply } = await sendJson<Reply & { paymentMethodId?: string; id?: string }>('POST', PAYMENT_METHODS_PATH, {
			cardNumber: digitsOf(card.number),
			expMonth: expiry?.month ?? 0,
			expYear: expiry?.year ?? 0,
			cvc: digitsOf(card.cvc)
		});
		const id = reply.paymentMethodId ?? reply.id;
		if (!ok || !id) return { error: failureText(reply, 'Failed to process payment') };
		return { paymentMethodId: id };
	}
};
