import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import RevisionHoverCard from './RevisionHoverCard.svelte';
import type { RevisionEntry } from './types';

const entries: RevisionEntry[] = [
	{ documentId: 'd2', revision: 'B', revisionDate: '2026-03-05T04:04:00Z', hasMail: false },
	{ documentId: 'd1', revision: 'A', revisionDate: '2026-02-01T00:00:00Z', hasMail: true }
];

async function rest(props: { entries: RevisionEntry[] | undefined; showMailIcon?: boolean }) {
	render(RevisionHoverCard, { revision: 'B', currentId: 'd2', basePath: '/o/p/documents', ...props });
	const trigger = document.querySelector('[data-revision-trigger]')!;
	expect(trigger.textContent).toBe('B');
	// The card is built only once the pointer has rested on the revision.
	expect(screen.queryByText('Revision History')).toBeNull();
	await fireEvent.pointerEnter(trigger.parentElement!);
	return screen.findByText('Revision History', {}, { timeout: 2000 });
}

afterEach(cleanup);

describe('revision hover card', () => {
	it('lists each revision as a link, marks the current one and the unsent one', async () => {
		await rest({ entries });
		const links = screen.getAllByRole('link');
		expect(links.map((link) => link.getAttribute('href'))).toEqual(['/o/p/documents/d2', '/o/p/documents/d1']);
		expect(links[0].textContent).toContain('Rev B');
		expect(links[0].className).toContain('font-medium');
		expect(links[1].className).not.toContain('font-medium');
		expect(links[0].querySelector('[data-not-sent]')).not.toBeNull();
		expect(links[1].querySelector('[data-not-sent]')).toBeNull();
	});

	it.each([
		[undefined, 'Loading revision history...'],
		[[], 'No revision history available']
	])('with entries %j it says %s', async (list, text) => {
		await rest({ entries: list });
		expect(screen.getByText(text)).toBeTruthy();
	});

	it('leaves the unsent mark out where the screen asks', async () => {
		await rest({ entries, showMailIcon: false });
		expect(document.querySelector('[data-not-sent]')).toBeNull();
	});
});
