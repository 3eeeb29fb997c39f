// The picker as the composition page uses it: stored entries come back as chips, and choosing
// or dropping a group changes the To list by exactly that group's people.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';

const sendJson = vi.hoisted(() => vi.fn());
vi.mock('$lib/foundation/api', async (original) => ({ ...(await original<object>()), sendJson }));

import PickerHarness from './PickerHarness.test.svelte';
import type { PeopleOrganisation, PickerGroup } from './recipients';

afterEach(cleanup);

const usersByOrg: PeopleOrganisation[] = [
	{
		name: 'Acme Builders',
		users: [
			{ id: 'u1', organisationUserId: 'ou1', email: 'ada@acme.test', firstName: 'Ada', lastName: 'Lovell' },
			{ id: 'u2', organisationUserId: 'ou2', email: 'bob@acme.test', firstName: 'Bob', lastName: 'Stone' }
		]
	},
	{ name: 'Tern Surveying', users: [{ id: 'u3', organisationUserId: 'ou3', email: 'cy@tern.test', firstName: 'Cy', lastName: 'Tern' }] }
];
const groups: PickerGroup[] = [{ id: 'g1', name: 'Site team', description: 'Everyone on site', memberCount: 3 }];
const siteTeam = [
	{ id: 'm1', organisationUserId: 'ou1', user: { id: 'u1', email: 'ada@acme.test' } },
	{ id: 'm2', organisationUserId: 'ou3', user: { id: 'u3', email: 'cy@tern.test' } },
	{ id: 'm3', organisationUserId: 'ou9', user: null }
];

const toValue = () => document.querySelector('[data-to]')?.textContent;
const ccValue = () => document.querySelector('[data-cc]')?.textContent;

describe('RecipientPicker', { timeout: 20_000 }, () => {
	it('restores stored entries as chips and drops the ones that match nobody', async () => {
		render(PickerHarness, { usersByOrg, groups, to: ['cy@tern.test|gone', 'left@acme.test|ou8'], cc: ['bob@acme.test'] });
		await waitFor(() => expect(toValue()).toBe('cy@tern.test|ou3'));
		expect(ccValue()).toBe('bob@acme.test|ou2');
		expect(document.querySelector('[data-recipient-field="recipients-to"] [data-person-chip="ou3"]')?.textContent).toContain('Cy Tern');
		expect(screen.queryByText('Select recipients...')).toBeNull();
	});

	it('adds a group after a person chosen alone, once each, and removing the group keeps that person', async () => {
		sendJson.mockResolvedValue({ ok: true, status: 200, reply: { success: true, members: siteTeam } });
		render(PickerHarness, { usersByOrg, groups, to: ['ada@acme.test|ou1'] });
		await waitFor(() => expect(toValue()).toBe('ada@acme.test|ou1'));

		await fireEvent.click(document.getElementById('recipients-to') as HTMLElement);
		expect(await screen.findByText('Distribution Groups')).toBeTruthy();
		expect(screen.getByText('3 members')).toBeTruthy();
		await fireEvent.click(screen.getByRole('option', { name: /Site team/ }));
		await waitFor(() => expect(toValue()).toBe('ada@acme.test|ou1;cy@tern.test|ou3'));
		expect(sendJson).toHaveBeenCalledWith('GET', '/api/directory/distribution-groups/g1/members');
		expect(ccValue()).toBe('');

		await fireEvent.click(screen.getByRole('button', { name: 'Remove Site team' }));
		await waitFor(() => expect(toValue()).toBe('ada@acme.test|ou1'));
	});
});
