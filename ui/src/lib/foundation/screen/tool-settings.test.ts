import { describe, expect, test } from 'vitest';
import { toolSettingsLinks } from './tool-settings';

describe('toolSettingsLinks', () => {
	test('the mail composer offers the three levels of mail settings', () => {
		expect(toolSettingsLinks('/o1/p1/mail/create', 'o1', 'p1')).toEqual([
			{ label: 'My Settings', url: '/settings/tools/mail' },
			{ label: 'Project Settings', url: '/o1/p1/tools/mail-templates' },
			{ label: 'Organisation Settings', url: '/o1/tools/mail-templates' }
		]);
	});

	test.each([
		['/o1/p1/documents/register', '/o1/p1/tools/document-templates'],
		['/o1/p1/procurement/create', '/o1/p1/tools/procurement']
	])('%s leads to %s', (path, projectUrl) => {
		expect(toolSettingsLinks(path, 'o1', 'p1')[1].url).toBe(projectUrl);
	});

	test.each(['/o1/p1/mail/m42', '/o1/p1/mail/inbox', '/o1/p1/documents/temp'])('%s offers none', (path) => {
		expect(toolSettingsLinks(path, 'o1', 'p1')).toEqual([]);
	});
});
