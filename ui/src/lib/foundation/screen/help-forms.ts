// The three help forms of the user menu: one dialog, three texts.
export type HelpFormKind = 'support' | 'feedback' | 'referral';

export interface HelpFormText {
	title: string;
	path: string;
	description: string;
	subjectLabel: string;
	subjectPlaceholder: string;
	messagePlaceholder: string;
	button: string;
	thanks: string;
	fallbackError: string;
}

export const HELP_FORMS: Record<HelpFormKind, HelpFormText> = {
	support: {
		title: 'Support',
		path: '/api/support',
		description: "Describe the issue you're experiencing and we'll respond to your email as soon as possible.",
		subjectLabel: 'Subject',
		subjectPlaceholder: 'Brief description of your support request',
		messagePlaceholder: 'Detailed support request...',
		button: 'Submit Support Request',
		thanks: "We'll get back to you shortly!",
		fallbackError: 'Failed to send support request'
	},
	feedback: {
		title: 'Feedback',
		path: '/api/feedback',
		description: 'Share your thoughts, suggestions, or report issues to help us improve.',
		subjectLabel: 'Subject',
		subjectPlaceholder: 'Brief description of your feedback',
		messagePlaceholder: 'Detailed feedback...',
		button: 'Submit Feedback',
		thanks: 'Thank you for your feedback!',
		fallbackError: 'Failed to send feedback'
	},
	referral: {
		title: 'Refer & Earn',
		path: '/api/referandearn',
		description: '',
		subjectLabel: 'Referral Organisation',
		subjectPlaceholder: 'Who are you referring Ostrel to?',
		messagePlaceholder: 'Details of your referral...',
		button: 'Submit Referral',
		thanks: 'Thank you for your help!',
		fallbackError: 'Failed to send referral'
	}
};

/** How long the thank-you text stays before the dialog clears and closes. */
export const THANKS_MS = 2000;
