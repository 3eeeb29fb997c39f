// The application's keyboard shortcuts. Ctrl and Cmd are accepted alike.

export type Shortcut =
	| 'new-tab'
	| 'close-tab'
	| 'new-window'
	| 'quit'
	| 'settings'
	| 'reload'
	| 'zoom-in'
	| 'zoom-out'
	| 'zoom-reset'
	| 'fullscreen';

const WITH_MODIFIER: Readonly<Record<string, Shortcut>> = {
	t: 'new-tab',
	w: 'close-tab',
	n: 'new-window',
	q: 'quit',
	',': 'settings',
	r: 'reload',
	'=': 'zoom-in',
	'+': 'zoom-in',
	'-': 'zoom-out',
	'0': 'zoom-reset'
};

type KeyPress = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey'>;

/** The shortcut a key press stands for, or null when it is none of ours. */
export function shortcutOf(event: KeyPress): Shortcut | null {
	if (event.key === 'F11') return 'fullscreen';
	if (!event.ctrlKey && !event.metaKey) return null;
	const key = event.key.toLowerCase();
	return Object.hasOwn(WITH_MODIFIER, key) ? WITH_MODIFIER[key] : null;
}
