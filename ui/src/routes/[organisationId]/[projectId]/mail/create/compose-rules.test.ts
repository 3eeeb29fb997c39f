import { describe, expect, it } from 'vitest';
import {
	baselineOf,
	draftIdFromReply,
	FormMessages,
	initialForm,
	isChanged,
	shouldAutosave,
	submitPath,
	templateApplies,
	templateScope,
	validateForm,
	withoutAttachmentNamed
} from './compose-rules';
import type { MailForm } from './compose-types';
import { swapSignature } from '$lib/components/rich-text/signature';

function form(fields: Partial<MailForm> = {}): MailForm {
	return { ...initialForm(undefined), mailType: 't1', to: ['ada@x.io|ou1'], subject: 'Hello', ...fields };
}

describe('form rules', () => {
	it.each([
		['a complete mail', {}, {}],
		['no type', { mailType: '' }, { mailType: FormMessages.mailType }],
		['no To recipient', { to: [] }, { to: FormMessages.to }],
		['a blank subject', { subject: '   ' }, { subject: FormMessages.subjectRequired }],
		['200 characters of subject', { subject: 'x'.repeat(200) }, {}],
		['201 characters of subject', { subject: 'x'.repeat(201) }, { subject: 'Subject cannot exceed 200 characters' }],
		['a year-month-day due date', { responseDate: '2027-01-31' }, {}],
		['a due date with a time part', { responseDate: '2027-01-31T09:00:00Z' }, {}],
		['a day/month/year due date', { responseDate: '31/01/2027' }, { responseDate: FormMessages.responseDate }]
	])('%s', (_name, fields, errors) => {
		expect(validateForm(form(fields))).toEqual(errors);
	});
});

describe('signature swap', () => {
	const a = { id: 'aa-11', content: '<p>Ada</p>' };
	const b = { id: 'bb-22', content: '<p>Bob</p>' };

	it('appends the signature between hidden markers named by its id without hyphens', () => {
		expect(swapSignature('<p>Hi</p>', a)).toBe(
			'<p>Hi</p><p></p><p class="mail-sig-start-aa11" style="display:none"></p><p>Ada</p><p class="mail-sig-end-aa11" style="display:none"></p>'
		);
	});

	it('leaves exactly one block after changing twice, and keeps the text around it', () => {
		const twice = swapSignature(swapSignature('<p>Hi</p>', a), b);
		expect(twice.match(/mail-sig-start-/g)).toHaveLength(1);
		expect(twice).toContain('<p>Hi</p>');
		expect(twice).toContain('<p>Bob</p>');
		expect(twice).not.toContain('Ada');
	});

	it('removes blocks whose markers lost their style or carry it first, and every block when there are several', () => {
		const body =
			'<p>Top</p><p class="mail-sig-start-x"></p><p>Old one</p><p class="mail-sig-end-x"></p>' +
			'<p>Middle</p><p style="display:none" class="mail-sig-start-y"></p><p>Old two</p><p style="display:none" class="mail-sig-end-y"></p>';
		const swapped = swapSignature(body, b);
		expect(swapped).not.toMatch(/Old (one|two)/);
		expect(swapped).toContain('<p>Top</p><p>Middle</p>');
	});

	it('keeps a paragraph that merely mentions a marker but is not empty', () => {
		const body = '<p class="mail-sig-start-x">kept</p><p>text</p>';
		expect(swapSignature(body, b)).toContain('<p class="mail-sig-start-x">kept</p>');
	});
});

describe('text templates', () => {
	it.each([
		['no type chosen', ['t1'], '', true],
		['no type list', undefined, 't2', true],
		['an empty type list', [], 't2', true],
		['a list with the chosen type', ['t1', 't2'], 't2', true],
		['a list without the chosen type', ['t1'], 't2', false]
	])('%s', (_name, mailTypeIds, chosen, applies) => {
		expect(templateApplies({ mailTypeIds: mailTypeIds as string[] | undefined }, chosen as string)).toBe(applies);
	});

	it('names the scope by the narrowest owner', () => {
		expect(templateScope({ userId: 'u', projectId: 'p', organisationId: 'o' })).toBe('User');
		expect(templateScope({ projectId: 'p', organisationId: 'o' })).toBe('Project');
		expect(templateScope({ organisationId: 'o' })).toBe('Organisation');
		expect(templateScope({})).toBe('Unknown');
	});
});

describe('autosave conditions', () => {
	const fresh = { submitting: false, draftId: null };
	const stored = { submitting: false, draftId: 'd1' };

	it('saves a new mail with only type, To and subject, but not once it is a stored draft', () => {
		expect(shouldAutosave(form(), fresh)).toBe(true);
		expect(shouldAutosave(form(), stored)).toBe(false);
	});

	it.each([
		['a Cc recipient', { cc: ['bob@x.io|ou2'] }],
		['a due date', { responseDate: '2027-01-01' }],
		['a status', { status: 's1' }],
		['body text', { body: '<p>text</p>' }],
		['an attachment', { attachments: [{ attachmentType: 'mail-reference' as const, name: 'Mail: x', referenceMailId: 'm' }] }]
	])('saves a stored draft again when it has %s', (_name, fields) => {
		expect(shouldAutosave(form(fields), stored)).toBe(true);
	});

	it('never saves while submitting, or without type, To or subject', () => {
		expect(shouldAutosave(form(), { submitting: true, draftId: null })).toBe(false);
		expect(shouldAutosave(form({ mailType: '' }), fresh)).toBe(false);
		expect(shouldAutosave(form({ to: [] }), fresh)).toBe(false);
		expect(shouldAutosave(form({ subject: ' ' }), fresh)).toBe(false);
		expect(shouldAutosave(form({ body: '<p></p>', subject: '' }), stored)).toBe(false);
	});

	it('counts a body of empty tags as no text', () => {
		expect(shouldAutosave(form({ body: '<p></p><p><br></p>' }), stored)).toBe(false);
	});
});

describe('changes and the baseline', () => {
	it('an empty form is never changed, and a chosen status always is', () => {
		const empty = initialForm(undefined);
		expect(isChanged(empty, 'anything')).toBe(false);
		const start = form();
		expect(isChanged(start, baselineOf(start))).toBe(false);
		expect(isChanged({ ...start, status: 's1' }, baselineOf(start))).toBe(true);
		expect(isChanged({ ...start, body: '<p>x</p>' }, baselineOf(start))).toBe(true);
	});
});

describe('draft ids and submit paths', () => {
	it('takes the draft id from the reply, else from the edit parameter of its redirect', () => {
		expect(draftIdFromReply({ mailId: 'm9', redirectTo: '/o/p/mail/create?edit=d1' })).toBe('m9');
		expect(draftIdFromReply({ redirectTo: '/o/p/mail/create?type=t&edit=d1#top' })).toBe('d1');
		expect(draftIdFromReply({ redirectTo: '/o/p/mail/drafts' })).toBeNull();
		expect(draftIdFromReply({})).toBeNull();
	});

	it('names the stored draft only when saving a draft', () => {
		expect(submitPath('p 1', 'draft', 'd/1')).toBe('/api/projects/p%201/mail?action=draft&edit=d%2F1');
		expect(submitPath('p1', 'draft', null)).toBe('/api/projects/p1/mail?action=draft');
		expect(submitPath('p1', 'send', 'd1')).toBe('/api/projects/p1/mail?action=send');
	});
});

describe('attachments', () => {
	it('removing one of two attachments with the same name removes both', () => {
		const same = { attachmentType: 'mail-reference' as const, name: 'Mail: A', referenceMailId: 'm1' };
		const other = { attachmentType: 'mail-reference' as const, name: 'Mail: B', referenceMailId: 'm3' };
		expect(withoutAttachmentNamed([same, { ...same, referenceMailId: 'm2' }, other], 'Mail: A')).toEqual([other]);
	});
});
