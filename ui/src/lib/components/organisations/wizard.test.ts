import { describe, expect, it } from 'vitest';
import { accountTypeFromPlan, CreationWizard, organisationSteps, stepHeader } from './wizard.svelte';

describe('organisation wizard steps', () => {
	it('a guest has five steps without billing, a host six', () => {
		expect(organisationSteps('guest').map((step) => step.id)).toEqual(['name', 'details', 'profile', 'tools', 'complete']);
		expect(organisationSteps('host').map((step) => step.id)).toEqual(['name', 'details', 'billing', 'profile', 'tools', 'complete']);
		expect(stepHeader('Create Organisation', 2, organisationSteps('host').length)).toBe('Create Organisation | Step 3 of 6');
	});

	it.each([
		['host', 'host'],
		['guest', 'guest'],
		['HOST', 'guest'],
		[null, 'guest']
	])('plan %s gives a %s organisation', (plan, type) => {
		expect(accountTypeFromPlan(plan)).toBe(type);
	});
});

describe('creating once', () => {
	it('going back and forward again reuses the created record', async () => {
		const wizard = new CreationWizard(organisationSteps('guest'));
		let sent = 0;
		const send = async () => `org-${++sent}`;
		expect(await wizard.create(send)).toBe('org-1');
		wizard.next();
		wizard.back(0);
		expect(wizard.current.id).toBe('name');
		expect(await wizard.create(send)).toBe('org-1');
		expect(sent).toBe(1);
	});

	it('a second click while the first creation runs sends nothing', async () => {
		const wizard = new CreationWizard(organisationSteps('host'));
		let sent = 0;
		let release: (id: string) => void = () => {};
		const send = () => {
			sent++;
			return new Promise<string>((resolve) => (release = resolve));
		};
		const first = wizard.create(send);
		expect(await wizard.create(send)).toBeNull();
		release('org-1');
		expect(await first).toBe('org-1');
		expect(sent).toBe(1);
	});

	it('a refused creation may be tried again', async () => {
		const wizard = new CreationWizard(organisationSteps('guest'));
		expect(await wizard.create(async () => null)).toBeNull();
		expect(await wizard.create(async () => 'org-2')).toBe('org-2');
	});

	it('only earlier steps can be revisited, and swapping the plan keeps the step', () => {
		const wizard = new CreationWizard(organisationSteps('guest'));
		wizard.back(3);
		expect(wizard.index).toBe(0);
		wizard.goTo('profile');
		wizard.setSteps(organisationSteps('host'));
		expect(wizard.current.id).toBe('profile');
		expect(wizard.index).toBe(3);
	});
});
