// The step logic shared by the organisation and project creation wizards. A wizard creates its
// record once: after that, going back and forward again reuses the id instead of creating another.

export interface WizardStep<Id extends string = string> {
	readonly id: Id;
	readonly label: string;
	readonly description: string;
	readonly optional: boolean;
}

export type OrganisationStepId = 'name' | 'details' | 'billing' | 'profile' | 'tools' | 'complete';
export type AccountType = 'host' | 'guest';

const ORGANISATION_STEPS: readonly WizardStep<OrganisationStepId>[] = [
	{ id: 'name', label: 'Name', description: 'Name your organisation', optional: false },
	{ id: 'details', label: 'Details', description: 'Optional information', optional: true },
	{ id: 'billing', label: 'Billing', description: 'Set up payment', optional: false },
	{ id: 'profile', label: 'Profile', description: 'Logo and office', optional: true },
	{ id: 'tools', label: 'Tools', description: 'Set up defaults', optional: true },
	{ id: 'complete', label: 'Complete', description: "You're all set!", optional: false }
];

/** A guest organisation has no billing step. */
export function organisationSteps(accountType: AccountType): readonly WizardStep<OrganisationStepId>[] {
	return accountType === 'host' ? ORGANISATION_STEPS : ORGANISATION_STEPS.filter((step) => step.id !== 'billing');
}

/** Anything but `host` in the `plan` parameter means a guest organisation. */
export function accountTypeFromPlan(plan: string | null | undefined): AccountType {
	return plan === 'host' ? 'host' : 'guest';
}

export type ProjectStepId = 'name' | 'details' | 'tools' | 'complete';

export const PROJECT_STEPS: readonly WizardStep<ProjectStepId>[] = [
	{ id: 'name', label: 'Name', description: 'Name your project', optional: false },
	{ id: 'details', label: 'Details', description: 'Optional information', optional: true },
	{ id: 'tools', label: 'Tools', description: 'Activate templates', optional: true },
	{ id: 'complete', label: 'Complete', description: "You're all set!", optional: false }
];

export function stepHeader(workflow: string, index: number, count: number): string {
	return `${workflow} | Step ${index + 1} of ${count}`;
}

export class CreationWizard<Id extends string> {
	steps = $state<readonly WizardStep<Id>[]>([]);
	index = $state(0);
	/** The id of the record this wizard created; set once. */
	createdId = $state<string | null>(null);
	creating = $state(false);

	constructor(steps: readonly WizardStep<Id>[]) {
		this.steps = steps;
	}

	get current(): WizardStep<Id> {
		return this.steps[this.index];
	}

	/** Swaps the step list (a guest becoming a host) while keeping the current step. */
	setSteps(steps: readonly WizardStep<Id>[]): void {
		const id = this.current?.id;
		this.steps = steps;
		const at = steps.findIndex((step) => step.id === id);
		this.index = at >= 0 ? at : Math.min(this.index, steps.length - 1);
	}

	goTo(id: Id): void {
		const at = this.steps.findIndex((step) => step.id === id);
		if (at >= 0) this.index = at;
	}

	next(): void {
		if (this.index < this.steps.length - 1) this.index += 1;
	}

	/** Only earlier steps can be revisited by clicking them. */
	back(to = this.index - 1): void {
		if (to >= 0 && to < this.index) this.index = to;
	}

	/**
	 * Runs `send` unless the record exists already or a creation is running. Resolves to the
	 * record's id, or null when nothing was created.
	 */
	async create(send: () => Promise<string | null>): Promise<string | null> {
		if (this.createdId) return this.createdId;
		if (this.creating) return null;
		this.creating = true;
		try {
			const id = await send();
			if (id) this.createdId = id;
			return id;
		} finally {
			this.creating = false;
		}
	}

	reset(steps: readonly WizardStep<Id>[]): void {
		this.steps = steps;
		this.index = 0;
		this.createdId = null;
		this.creating = false;
	}
}
