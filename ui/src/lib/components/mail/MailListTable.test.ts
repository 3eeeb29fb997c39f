// The inbox rows as people read them: a number or "Draft", two recipients and a count of the
// rest, status badges in the project's style, and drafts by their fixed table.
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

const state = vi.hoisted(() => ({ page: { url: new URL('http://app.test/o1/p1/mail/inbox'), state: {} } }));
vi.mock('$app/state', () => state);
const navigation = vi.hoisted(() => ({ replaceState: vi.fn(), goto: vi.fn(), invalidateAll: vi.fn() }));
vi.mock('$app/navigation', () => navigation);

import MailListTable from './MailListTable.svelte';
import type { MailListItem } from './types';

afterEach(cleanup);

const to = (name: string) => ({ name, email: `${name.toLowerCase()}@acme.test`, type: 'to' });
const rows: MailListItem[] = [
	{
		id: 'm1',
		mailNumber: '',
		subject: 'Footing depth',
		body: '<p>Please confirm</p>',
		dateCreated: '2026-03-05T10:00:00Z',
		fromName: 'Ada Lovell',
		fromEmail: 'ada@acme.test',
		fromOrganisation: 'Acme',
		organisationUserId: 'ou1',
		recipients: [to('Bea'), to('Cy'), to('Dee'), to('Eve'), to('Fay'), { name: null, email: 'gus@tern.test', type: 'cc' }],
		type: 'outbound',
		status: { id: 's9', name: 'Retired' }
	},
	{ id: 'm2', mailNumber: 'ACME-RFI-002', subject: 'Slab', body: '', dateCreated: '2026-03-04T10:00:00Z', fromName: 'Bea', recipients: [], type: 'inbound', status: { id: 's1', name: 'Open' } }
];

const rowOf = (id: string) => document.querySelector(`[data-mail-link="${id}"]`)?.closest('tr') as HTMLElement;

describe('MailListTable', { timeout: 20_000 }, () => {
	it('shows numbers, recipients and status badges as the inbox draws them', async () => {
		const onPerson = vi.fn();
		render(MailListTable, {
			variant: 'inbox',
			rows,
			statuses: [{ id: 's1', name: 'Open', mailStatusStyle: 'success' }],
			mailBase: '/o1/p1/mail',
			bulkActions: [],
			menuItems: () => [],
			onPerson,
			onReload: vi.fn()
		});
		const first = rowOf('m1');
		expect(first.textContent).toContain('Draft');
		expect(first.querySelector('[data-mail-link]')?.getAttribute('href')).toBe('/o1/p1/mail/m1');
		const recipients = first.querySelector('[data-recipients-cell]') as HTMLElement;
		expect(recipients.textContent).toContain('Bea');
		expect(recipients.textContent).toContain('Cy');
		expect(recipients.textContent).not.toContain('Dee');
		expect(recipients.textContent).toContain('and 3 more');
		expect(recipients.textContent).toContain('gus@tern.test');
		// A status the project no longer has is drawn plainly.
		expect(first.querySelector('[data-badge]')?.getAttribute('data-badge')).toBe('secondary');
		expect(rowOf('m2').querySelector('[data-badge]')?.getAttribute('data-badge')).toBe('success');
		expect(rowOf('m2').textContent).toContain('ACME-RFI-002');

		await fireEvent.click(screen.getByRole('button', { name: /Ada Lovell/ }));
		expect(onPerson).toHaveBeenCalledWith(expect.objectContaining({ firstName: 'Ada', lastName: 'Lovell', email: 'ada@acme.test', organisationUserId: 'ou1', organisation: { id: '', name: 'Acme' } }));
	});

	it('picks mail in a dialog: no row menu, the chosen records reported, the page address left alone', async () => {
		const onPick = vi.fn();
		const menuItems = vi.fn(() => [{ label: 'Reply', run: vi.fn() }]);
		render(MailListTable, { variant: 'inbox', rows, statuses: [], mailBase: '/o1/p1/mail', bulkActions: [], menuItems, onPerson: vi.fn(), onReload: vi.fn(), onPick });
		expect(menuItems).not.toHaveBeenCalled();
		expect(screen.queryByRole('button', { name: 'Open menu' })).toBeNull();
		navigation.replaceState.mockClear();
		await fireEvent.input(screen.getByRole('textbox', { name: 'Search' }), { target: { value: 'slab' } });
		await vi.waitFor(() => expect(rowOf('m1')).toBeFalsy());
		await fireEvent.click(rowOf('m2').querySelector('[aria-label="Select row"]') as HTMLElement);
		expect(onPick).toHaveBeenLastCalledWith([expect.objectContaining({ id: 'm2' })]);
		// The table writes its address at the latest 100 ms after a change.
		await new Promise((resolve) => setTimeout(resolve, 300));
		expect(navigation.replaceState).not.toHaveBeenCalled();
	});

	it('draws draft statuses by their fixed table of names', () => {
		render(MailListTable, {
			variant: 'drafts',
			rows: [{ ...rows[1], status: 'Pending' }],
			statuses: [{ id: 's1', name: 'Pending', mailStatusStyle: 'success' }],
			mailBase: '/o1/p1/mail',
			bulkActions: [],
			menuItems: () => [],
			onPerson: vi.fn(),
			onReload: vi.fn()
		});
		expect(rowOf('m2').querySelector('[data-badge]')?.getAttribute('data-badge')).toBe('outline');
	});
});
