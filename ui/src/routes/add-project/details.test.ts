import { describe, expect, it } from 'vitest';
import { projectDetailsPayload } from './details';

describe('project details step', () => {
	it('sends only the values entered, and nothing when none is', () => {
		expect(projectDetailsPayload({ projectCode: ' HT-1 ', description: '', projectStartDate: '2026-01-05', projectEndDate: ' ' })).toEqual({
			projectCode: 'HT-1',
			projectStartDate: '2026-01-05'
		});
		expect(projectDetailsPayload({ projectCode: '', description: '  ' })).toBeNull();
	});
});
