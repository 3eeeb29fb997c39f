// The colour theme lives on the device under "theme". static/theme.js applies the same rule before any
// script runs, so the first paint already has the right colours.

export type Theme = 'light' | 'dark' | 'system';
const KEY = 'theme';

export function readTheme(): Theme {
	try {
		const stored = localStorage.getItem(KEY);
		return stored === 'light' || stored === 'dark' ? stored : 'system';
	} catch {
		return 'system';
	}
}

function systemPrefersDark(): boolean {
	return typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: dark)').matches;
}

export function isDark(theme: Theme): boolean {
	return theme === 'dark' || (theme === 'system' && systemPrefersDark());
}

export function applyTheme(theme: Theme = readTheme()): void {
	const root = document.documentElement;
	root.classList.toggle('dark', isDark(theme));
	root.setAttribute('data-theme', theme);
}

export function chooseTheme(theme: Theme): void {
	try {
		localStorage.setItem(KEY, theme);
	} catch (error) {
		console.error('[Theme]', error);
	}
	applyTheme(theme);
}

/** Re-applies the stored theme whenever the system's preference changes; returns the stop function. */
export function followSystemTheme(onChange?: () => void): () => void {
	if (typeof matchMedia !== 'function') return () => undefined;
	const query = matchMedia('(prefers-color-scheme: dark)');
	const listener = () => {
		applyTheme();
		onChange?.();
	};
	query.addEventListener('change', listener);
	return () => query.removeEventListener('change', listener);
}
