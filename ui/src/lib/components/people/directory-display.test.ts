import { describe, expect, it } from 'vitest';
import { apiBaseUrl } from '$lib/foundation/api';
import { RowIndex } from '$lib/components/data-table/row-index';
import { dayRange, filterRows } from '$lib/components/data-table/filters';
import { filterKind } from '$lib/components/data-table/columns';
import type { DataTableColumn } from '$lib/components/data-table';
import { avatarAddress, directoryInitials, directoryName, organisationInitials, organisationLogoAddress } from './directory-display';
import { disciplineFilterTexts, nameFilterTexts, templateFilterValue } from './directory-filters';
import type { DirectoryPerson } from './directory-types';

describe('directory names', () => {
	it.each([
		[{ firstName: 'Ada', lastName: 'Lovell', email: 'ada@x.test' }, 'Ada Lovell', 'AL'],
		[{ firstName: null, lastName: 'lovell', email: 'ada@x.test' }, 'lovell', 'L'],
		[{ firstName: 'ada', lastName: '', email: 'ada@x.test' }, 'ada', 'A'],
		[{ firstName: undefined, email: 'ada@x.test' }, 'Unknown', 'OS']
	])('%j → "%s", "%s"', (person, name, initials) => {
		expect(directoryName(person)).toBe(name);
		expect(directoryInitials(person)).toBe(initials);
	});
});

describe('picture addresses', () => {
	const base = apiBaseUrl();
	it.each([
		[{ avatarStorageKey: 'avatars/u1.png', avatarUrl: 'https://img.test/a.png' }, `${base}/api/settings/account/profile/avatar/avatars%2Fu1.png`],
		[{ avatarStorageKey: null, avatarUrl: 'https://img.test/a.png' }, 'https://img.test/a.png'],
		[{ avatarUrl: '/avatars/default.png' }, `${base}/avatars/default.png`],
		[{ avatarStorageKey: '', avatarUrl: '' }, null],
		[{}, null]
	])('avatar %j → %s', (person, address) => {
		expect(avatarAddress(person)).toBe(address);
	});

	it.each([
		[null, null],
		['', null],
		['Building', null],
		['https://cdn.test/logo.png', 'https://cdn.test/logo.png'],
		['/api/organisations/image/organisations/o1/logo.png', `${base}/api/organisations/image/organisations/o1/logo.png`],
		['organisations/o1/logo.png', `${base}/api/organisations/image/organisations/o1/logo.png`],
		['o1-logo.png', `${base}/api/organisations/image/o1-logo.png`],
		['/api/images/o1/f1/logo.png', `${base}/api/images/o1/f1/logo.png`],
		['/api/images/../auth/signout', `${base}/api/images/auth/signout`],
		['../../api/auth/signout', `${base}/api/organisations/image/api/auth/signout`]
	])('logo %s → %s', (value, address) => {
		expect(organisationLogoAddress(value)).toBe(address);
	});

	it('draws the first two letters of an organisation without a logo', () => {
		expect(organisationInitials('acme builders')).toBe('AC');
		expect(organisationInitials('', 'OR')).toBe('OR');
	});
});

function person(fields: Partial<DirectoryPerson>): DirectoryPerson {
	return { id: fields.email ?? 'x', email: 'x@x.test', ...fields };
}

describe('directory filters', () => {
	it('finds a person by shown name, e-mail, first or last name', () => {
		const texts = nameFilterTexts(person({ firstName: 'Ada', lastName: 'Lovell', email: 'al@firm.test' }));
		expect(texts).toEqual(['Ada Lovell', 'al@firm.test', 'Ada', 'Lovell']);
	});

	it('a person without a discipline offers nothing for the filter to find', () => {
		expect(disciplineFilterTexts(person({ organisation: { id: 'o', name: 'O', discipline: null } }))).toEqual([]);
		expect(disciplineFilterTexts(person({ organisation: null }))).toEqual([]);
		expect(disciplineFilterTexts(person({ organisation: { id: 'o', name: 'O', discipline: 'hvac_technician' } }))).toEqual(['HVAC Technician', 'hvac_technician']);
	});

	it('people without a template fall under the "No template" choice', () => {
		expect(templateFilterValue(person({ permissionTemplateName: null }))).toBe('No template');
		expect(templateFilterValue(person({ permissionTemplateName: 'Viewer' }))).toBe('Viewer');
	});

	const people = [
		person({ email: 'none@x.test', organisation: { id: 'a', name: 'A', discipline: null }, dateCreated: '2026-03-01T00:00:00Z' }),
		person({ email: 'arch@x.test', organisation: { id: 'b', name: 'B', discipline: 'architect' }, dateCreated: '2026-03-10T12:00:00' }),
		person({ email: 'late@x.test', organisation: { id: 'c', name: 'C', discipline: 'other' }, dateCreated: '2026-03-10T23:59:30' })
	];
	const columns: DataTableColumn<DirectoryPerson>[] = [
		{ id: 'discipline', meta: { isMultiValue: true, getDisplayValues: disciplineFilterTexts } },
		{ id: 'dateCreated' }
	];
	const index = new RowIndex(people, columns, (row) => row.email);
	const all = people.map((_, row) => row);
	const found = (filters: Parameters<typeof filterRows>[2]) => filterRows(index, all, filters).map((row) => people[row].email);

	it.each([
		['-', []],
		['arch', ['arch@x.test']],
		['e', ['arch@x.test', 'late@x.test']]
	])('discipline text "%s" finds %j', (text, emails) => {
		expect(found(new Map([['discipline', { kind: 'text', text }]]))).toEqual(emails);
	});

	it('a date range takes in the whole of its last day', () => {
		expect(filterKind({ id: 'dateCreated' }, people)).toBe('dates');
		const { from, to } = dayRange('2026-03-02', '2026-03-10');
		expect(found(new Map([['dateCreated', { kind: 'dates', from, to }]]))).toEqual(['arch@x.test', 'late@x.test']);
	});
});
