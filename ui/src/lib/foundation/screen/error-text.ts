export interface ErrorText {
	title: string;
	description: string;
}

const BY_STATUS: Record<number, ErrorText> = {
	404: { title: 'Page Not Found', description: "The page you're looking for doesn't exist." },
	403: { title: 'Access Denied', description: "You don't have permission to access this resource." },
	410: { title: 'Link Expired', description: 'This link has expired and is no longer accessible.' },
	500: { title: 'Server Error', description: 'Something went wrong. Please try again later.' }
};

export function errorText(status: number): ErrorText {
	return BY_STATUS[status] ?? { title: 'Something went wrong', description: 'Please try again or contact support if the problem persists.' };
}

/** On the desktop a server error sends the user to sign in again, unless already there. */
export function sendsToSignIn(status: number, pathname: string, desktop: boolean): boolean {
	return desktop && status === 500 && pathname !== '/auth' && !pathname.startsWith('/auth/');
}
