import { describe, expect, it } from 'vitest';
import {
	chooseStatus,
	dateFormat,
	hasUsefulPatterns,
	learnPatterns,
	learnedParts,
	matchByContainment,
	numberFormatDescription,
	revisionFormat
} from './patterns';

describe('numberFormatDescription', () => {
	it.each([
		['A-123', 'Single letter prefix with hyphen and 3 digits (e.g., "A-123")'],
		['A-12', 'Single letter prefix with hyphen and 2 digits (e.g., "A-12")'],
		['AB-123', 'Two letter prefix with hyphen and 3 digits (e.g., "AB-123")'],
		['A-123-45', 'Letter prefix with hyphen, 3 digits, hyphen, and 2 digit sub-number (e.g., "A-123-45")'],
		['DR-A-101', 'Two letter type, letter discipline, and 3 digits (e.g., "DR-A-101")'],
		['ARC-1001-X9', 'Alphanumeric with hyphens (e.g., "ARC-1001-X9")'],
		['2024/5', 'Similar format to "2024/5"'],
		['ab-123', 'Similar format to "ab-123"']
	])('%s', (number, description) => {
		expect(numberFormatDescription(number)).toBe(description);
	});
});

describe('revisionFormat', () => {
	it.each([
		[' b ', 'letter'],
		['AB', 'letter'],
		['03', 'number'],
		['P2', 'mixed'],
		['1-A', 'mixed']
	])('%s → %s', (revision, format) => {
		expect(revisionFormat(revision)).toBe(format);
	});
});

describe('dateFormat', () => {
	it.each([
		['2024-02-13', 'YYYY-MM-DD'],
		['13/02/2024', 'DD/MM/YYYY'],
		['02/13/2024', 'MM/DD/YYYY'],
		['05/06/2024', 'DD/MM/YYYY'],
		['5/6/2024', 'DD/MM/YYYY'],
		['13 Feb 2024', 'text'],
		['2024-2-13', 'text']
	])('%s → %s', (date, format) => {
		expect(dateFormat(date)).toBe(format);
	});
});

describe('learnPatterns', () => {
	it('reads title-case keys before field names', () => {
		const patterns = learnPatterns({
			'Document Number': 'AB-123',
			documentNumber: 'ignored',
			revision: ' c ',
			'Revision Date': '13/02/2024',
			Discipline: 'Structural',
			type: 'Drawing'
		});
		expect(patterns).toEqual({
			documentNumberExample: 'AB-123',
			documentNumberFormat: 'Two letter prefix with hyphen and 3 digits (e.g., "AB-123")',
			revisionExample: 'C',
			revisionFormat: 'letter',
			dateFormat: 'DD/MM/YYYY',
			discipline: 'Structural',
			documentType: 'Drawing'
		});
		expect(learnedParts(patterns)).toBe('doc number format, revision format, discipline');
	});

	it('learns nothing useful from a reading without the pattern fields', () => {
		const patterns = learnPatterns({ Type: 'Report', title: 'Something' });
		expect(patterns).toEqual({ documentType: 'Report' });
		expect(hasUsefulPatterns(patterns)).toBe(false);
		expect(hasUsefulPatterns(learnPatterns(null))).toBe(false);
	});
});

describe('option matching', () => {
	const statuses = [
		{ id: 's1', name: 'Approved' },
		{ id: 's2', name: 'For Review' },
		{ id: 's3', name: 'As Built' }
	];

	it('matches in either direction of containment, ignoring case', () => {
		const types = [
			{ id: 't1', name: 'Specification' },
			{ id: 't2', name: 'Drawing' }
		];
		expect(matchByContainment(types, 'drawing')?.id).toBe('t2');
		expect(matchByContainment(types, 'Architectural Drawing')?.id).toBe('t2');
		expect(matchByContainment(types, 'spec')?.id).toBe('t1');
		expect(matchByContainment(types, 'Photo')).toBeUndefined();
		expect(matchByContainment(types, '')).toBeUndefined();
	});

	it('prefers a draft-like status over the status read from the document', () => {
		expect(chooseStatus(statuses, 'Approved')?.id).toBe('s2');
	});

	it('falls back to the read status, then to the first status', () => {
		const plain = [statuses[0], statuses[2]];
		expect(chooseStatus(plain, 'as built')?.id).toBe('s3');
		expect(chooseStatus(plain, 'Unknown')?.id).toBe('s1');
		expect(chooseStatus([], 'Approved')).toBeUndefined();
	});
});
