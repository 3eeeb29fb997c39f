import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import BulkActionBar from './BulkActionBar.svelte';
import { bulkActionSet } from './bulk-actions';
import { handOff } from './hand-off';

const goto = vi.hoisted(() => vi.fn());
vi.mock('$app/navigation', () => ({ goto }));

afterEach(() => {
	cleanup();
	goto.mockReset();
	localStorage.clear();
});

describe('bulk action set by path', () => {
	it.each([
		['/o1/p1/directory/people/add', 'directory-people-add'],
		['/o1/p1/directory/people', 'directory-people'],
		['/o1/directory/organisations', 'directory'],
		['/o1/p1/mail/inbox', 'mail-inbox'],
		['/o1/p1/mail/drafts', 'mail-drafts'],
		['/o1/p1/documents/register', 'documents-register'],
		['/o1/p1/documents/temp', 'documents-temp'],
		['/o1/p1/contracts', undefined]
	])('%s → %s', (path, key) => {
		expect(bulkActionSet(path)).toBe(key);
	});
});

describe('hand-off actions', () => {
	type Row = { id: string };
	const records: Row[] = [{ id: 'd1' }, { id: 'd 2' }];

	function renderBar(destination: (rows: Row[]) => string) {
		const onDone = vi.fn();
		render(BulkActionBar<Row>, { actions: [handOff<Row>('Go ({count})', destination)], records, inDialog: false, onDone });
		return onDone;
	}

	it('moves to the address the records give and never reloads the table, before or after arriving', async () => {
		let arrive: () => void = () => {};
		goto.mockReturnValue(new Promise<void>((resolve) => (arrive = resolve)));
		const onDone = renderBar((rows) => `/o/p/documents/view?ids=${rows.map((row) => encodeURIComponent(row.id)).join(',')}`);
		await fireEvent.click(screen.getByRole('button', { name: 'Go (2)' }));
		expect(goto).toHaveBeenCalledExactlyOnceWith('/o/p/documents/view?ids=d1,d%202');
		expect(onDone).not.toHaveBeenCalled();
		arrive();
		await new Promise((resolve) => setTimeout(resolve, 0));
		expect(onDone).not.toHaveBeenCalled();
	});

	it('leaves what the next screen reads before it moves', async () => {
		let stored: string | null = null;
		goto.mockImplementation(async () => {
			stored = localStorage.getItem('preselectedDocuments');
		});
		const onDone = renderBar((rows) => {
			localStorage.setItem('preselectedDocuments', JSON.stringify(rows.map((row) => row.id)));
			return '/o/p/documents/workflows/create';
		});
		await fireEvent.click(screen.getByRole('button', { name: 'Go (2)' }));
		expect(goto).toHaveBeenCalledExactlyOnceWith('/o/p/documents/workflows/create');
		expect(stored).toBe('["d1","d 2"]');
		await new Promise((resolve) => setTimeout(resolve, 0));
		expect(onDone).not.toHaveBeenCalled();
	});
});
