// The fixed list of disciplines a person or an organisation practises, in the order and groups
// every picker shows, and the one rule that turns a stored value into its label.

export interface DisciplineGroup {
	readonly label: string;
	readonly values: readonly string[];
}

export const DISCIPLINE_GROUPS: readonly DisciplineGroup[] = [
	{
		label: 'Architecture & Design',
		values: ['architect', 'interior_designer', 'landscape_architect', 'urban_planner']
	},
	{
		label: 'Engineering',
		values: [
			'structural_engineer',
			'civil_engineer',
			'geotechnical_engineer',
			'mechanical_engineer',
			'electrical_engineer',
			'hydraulic_engineer',
			'fire_engineer',
			'facade_engineer',
			'acoustic_engineer',
			'traffic_engineer',
			'environmental_engineer'
		]
	},
	{
		label: 'Construction & Management',
		values: [
			'construction_manager',
			'project_manager',
			'principal_contractor',
			'head_contractor',
			'subcontractor'
		]
	},
	{ label: 'Cost & Commercial', values: ['quantity_surveyor', 'cost_consultant', 'estimator'] },
	{
		label: 'Specialist Consultants',
		values: [
			'building_surveyor',
			'land_surveyor',
			'heritage_consultant',
			'sustainability_consultant',
			'bca_consultant',
			'access_consultant'
		]
	},
	{ label: 'Client & Development', values: ['developer', 'owner', 'client_representative'] },
	{
		label: 'Trades',
		values: [
			'plumber',
			'electrician',
			'carpenter',
			'concretor',
			'roofer',
			'tiler',
			'painter',
			'plasterer',
			'glazier',
			'bricklayer',
			'steel_fixer',
			'formworker',
			'scaffolder',
			'crane_operator',
			'demolition_contractor',
			'excavation_contractor',
			'flooring_contractor',
			'waterproofer',
			'renderer',
			'cabinet_maker',
			'joiner',
			'locksmith',
			'hvac_technician',
			'fire_protection_contractor',
			'security_systems_contractor',
			'lift_contractor',
			'pool_builder',
			'landscaper',
			'fencer',
			'paver'
		]
	},
	{ label: 'Other', values: ['other'] }
];

// Labels that are not simply the value's words capitalised.
const SPECIAL_LABELS: Readonly<Record<string, string>> = {
	bca_consultant: 'BCA Consultant',
	hvac_technician: 'HVAC Technician',
	lift_contractor: 'Lift/Elevator Contractor'
};

const KNOWN = new Set(DISCIPLINE_GROUPS.flatMap((group) => group.values));

export function isDiscipline(value: string): boolean {
	return KNOWN.has(value);
}

/**
 * The label of a discipline value. A value outside the list is shown as it is, so that data
 * written by an older client is never hidden; no value gives the empty text.
 */
export function disciplineLabel(value: string | null | undefined): string {
	if (!value) return '';
	if (!KNOWN.has(value)) return value;
	return (
		SPECIAL_LABELS[value] ??
		value
			.split('_')
			.map((word) => word.charAt(0).toUpperCase() + word.slice(1))
			.join(' ')
	);
}

/** The label as a table cell shows it: "-" where there is no value. */
export function disciplineCell(value: string | null | undefined): string {
	return disciplineLabel(value) || '-';
}
