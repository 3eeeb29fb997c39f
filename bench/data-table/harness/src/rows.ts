// Generated register rows: deterministic, so tests can compute what they expect.
export interface RegisterRow {
	id: string;
	documentNumber: string;
	documentName: string;
	fileName: string;
	revision: string;
	status: string;
	discipline: string;
	type: string;
	author: { name: string; email: string };
	organisation: string;
	dateModified: string;
	revisionDate: string | null;
	dateCreated: string;
	size: number | null;
	projectId: string;
	isOlderRevision: boolean;
}

export const WORDS = ['Level', 'Roof', 'Basement', 'Facade', 'Stair', 'Lift', 'Car Park', 'Lobby', 'Plant', 'Site'];
export const STATUSES = ['Approved', 'For Review', 'For Construction', 'Preliminary', 'Superseded'];
export const DISCIPLINES = ['Architectural', 'Civil', 'Electrical', 'Fire', 'Hydraulic', 'Landscape', 'Mechanical', 'Structural'];
export const TYPES = ['Drawing', 'Report', 'Specification', 'Schedule'];
const ORGANISATIONS = ['Northwind Builders', 'Harbour Consulting', 'Ridge Engineers', 'Meridian Architects'];
const PEOPLE = ['Ada Byrne', 'Ben Ortiz', 'Chloe Ngata', 'Dev Raman', 'Eve Walsh'];

const DAY = 86_400_000;
const START = Date.UTC(2024, 0, 1);

export function makeRow(i: number): RegisterRow {
	const number = String(i + 1).padStart(6, '0');
	const word = WORDS[i % WORDS.length];
	const person = PEOPLE[i % PEOPLE.length];
	const [first, last] = person.split(' ');
	return {
		id: `doc-${number}`,
		documentNumber: `DOC-${number}`,
		documentName: `${word} plan ${number}`,
		fileName: `doc-${number}.pdf`,
		revision: String.fromCharCode(65 + (i % 4)),
		status: STATUSES[i % STATUSES.length],
		discipline: DISCIPLINES[(i * 3) % DISCIPLINES.length],
		type: TYPES[i % TYPES.length],
		author: { name: person, email: `${first}.${last}@example.test`.toLowerCase() },
		organisation: ORGANISATIONS[i % ORGANISATIONS.length],
		dateModified: new Date(START + (i % 700) * DAY).toISOString(),
		revisionDate: i % 9 === 5 ? null : new Date(START + (i % 600) * DAY).toISOString().slice(0, 10),
		dateCreated: new Date(START + (i % 500) * DAY).toISOString(),
		size: i % 50 === 49 ? null : ((i * 7919) % 5_000_000) + 1000,
		projectId: 'project-1',
		isOlderRevision: i % 10 === 3
	};
}

/** Rows in a shuffled order, so that sorting by number has real work to do. */
export function makeRows(count: number): RegisterRow[] {
	const rows = Array.from({ length: count }, (_, i) => makeRow(i));
	let seed = 12345;
	for (let i = rows.length - 1; i > 0; i--) {
		seed = (seed * 1103515245 + 12345) & 0x7fffffff;
		const j = seed % (i + 1);
		[rows[i], rows[j]] = [rows[j], rows[i]];
	}
	return rows;
}
