import { describe, expect, it } from 'vitest';
import { firstErrors } from '$lib/foundation/session/rules';
import {
	formPayload,
	normaliseBusinessNumber,
	organisationInfoSchema,
	organisationNameSchema,
	organisationOfficeSchema,
	projectAddressSchema,
	projectInfoSchema,
	projectNameSchema
} from './schemas';

const info = {
	name: 'Harbour Tower',
	description: '',
	projectCode: '',
	projectValue: '',
	projectType: '',
	projectStatus: '',
	projectStage: '',
	projectCategory: '',
	projectCurrency: 'AUD',
	projectStartDate: '',
	projectEndDate: '',
	projectOwner: '',
	projectManager: ''
};

describe('form rules', () => {
	it.each([
		['organisation name too short', organisationNameSchema, { name: ' A ', businessNumber: '' }, { name: 'Organisation name must be at least 2 characters.' }],
		['organisation name too long', organisationNameSchema, { name: 'x'.repeat(51), businessNumber: '' }, { name: 'Organisation name must be less than 50 characters.' }],
		['business number too long', organisationNameSchema, { name: 'Acme', businessNumber: '1'.repeat(51) }, { businessNumber: 'Business number must be less than 50 characters.' }],
		['project name too short', projectNameSchema, { name: 'P' }, { name: 'Project name must be at least 2 characters.' }],
		['project name of 50', projectNameSchema, { name: 'p'.repeat(50) }, null],
		['settings: a valid form', projectInfoSchema, info, null],
		['settings: end equals start', projectInfoSchema, { ...info, projectStartDate: '2026-03-01', projectEndDate: '2026-03-01' }, null],
		['settings: end a day early', projectInfoSchema, { ...info, projectStartDate: '2026-03-01', projectEndDate: '2026-02-28' }, { projectEndDate: 'End date cannot be before start date' }],
		['settings: 31 February', projectInfoSchema, { ...info, projectStartDate: '2026-02-31' }, { projectStartDate: 'Please select a valid date.' }],
		['settings: value with letters', projectInfoSchema, { ...info, projectValue: '12a' }, { projectValue: 'Please enter a valid amount.' }],
		['settings: value with decimals', projectInfoSchema, { ...info, projectValue: '1250000.50' }, null],
		['settings: long postcode', projectAddressSchema, { postalCode: '1'.repeat(21) }, { postalCode: expect.any(String) }],
		['organisation info: short name', organisationInfoSchema, { name: 'A', description: '', businessNumber: '', discipline: '' }, { name: 'Organisation name must be at least 2 characters.' }],
		['office: short name', organisationOfficeSchema, { name: ' ', city: 'Perth' }, { name: 'Office name must be at least 2 characters.' }]
	])('%s', (_name, schema, values, expected) => {
		expect(firstErrors(schema, values)).toEqual(expected);
	});

	it('business numbers lose blanks, hyphens and full stops', () => {
		expect(normaliseBusinessNumber(' 51 824-753.556 ')).toBe('51824753556');
	});

	it('optional texts are trimmed and empty ones sent as null', () => {
		expect(formPayload({ name: ' Tower ', city: '  ', country: ' AU ' })).toEqual({ name: 'Tower', city: null, country: 'AU' });
	});
});
