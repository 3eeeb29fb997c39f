import type { PageLoad } from './$types';

// Shown with or without a session: a signed-out visitor is asked to sign in first.
export const load: PageLoad = ({ url }) => ({ token: url.searchParams.get('token') ?? '' });
