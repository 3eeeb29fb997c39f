// The screens of the route table that are built. The sidebar marks links to any other screen
// "Soon" and offers no shortcut into it; add a screen here when its feature lands.

/** Paths below the organisation and project ids (or absolute ones outside them). */
const BUILT = new Set([
	'/documents/register',
	'/documents/temp',
	'/documents/upload',
	'/settings',
	'/user-applications',
	'/directory',
	'/directory/people',
	'/directory/people/add',
	'/directory/organisations',
	'/permissions',
	'/mail/inbox',
	'/mail/drafts',
	'/documents/transmittals',
	'/directory/distribution-groups',
	'/mail/create'
]);

/** Whether a sidebar URL, before prefixing and without its query, leads to a built screen. */
export function isBuiltScreen(url: string): boolean {
	return BUILT.has(url.split('?')[0]);
}
