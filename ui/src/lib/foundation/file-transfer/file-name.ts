// Characters that would break a storage key or a URL path: # % & { } \ < > * ? / $ ! ' " : @ + ` | =
const UNSAFE_CHARACTERS = /[#%&{}\\<>*?/$!'":@+`|=]/g;

/**
 * The file name as it goes into a storage key. Letters (non-ASCII too), digits, dots,
 * underscores, parentheses and square brackets stay; white space and the unsafe characters
 * become hyphens, and runs of hyphens collapse to one. The name as given travels separately.
 */
export function sanitiseFileName(name: string): string {
	return name.replace(/\s+/g, '-').replace(UNSAFE_CHARACTERS, '-').replace(/-+/g, '-');
}

/** The lower-cased text after the last dot, or "" when the name has no dot. */
export function fileExtension(name: string): string {
	const dot = name.lastIndexOf('.');
	return dot < 0 ? '' : name.slice(dot + 1).toLowerCase();
}
