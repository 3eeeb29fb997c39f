/**
 * Renders a counted text: `{count}` becomes the number, `{s}` becomes "s" unless the count
 * is one, and `{a|b}` becomes `a` when the count is one and `b` otherwise.
 * Other `{name}` placeholders are filled from `values`.
 */
export function counted(
	template: string,
	count: number,
	values: Record<string, string | number> = {}
): string {
	const one = count === 1;
	return template.replace(/\{([^{}]*)\}/g, (whole, inner: string) => {
		if (inner === 'count') return String(count);
		if (inner === 's') return one ? '' : 's';
		const bar = inner.indexOf('|');
		if (bar >= 0) return one ? inner.slice(0, bar) : inner.slice(bar + 1);
		return inner in values ? String(values[inner]) : whole;
	});
}
