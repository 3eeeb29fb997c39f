import { describe, expect, it } from 'vitest';
import { setupItems, setupItemText } from './setup-items';

describe('setup card items', () => {
	it.each([
		['Documents', ['Document types (e.g., Drawing, Specification, Report)', 'Document statuses (e.g., For Review, Approved)', 'Document disciplines (e.g., Architecture, Structural)']],
		['Mail', ['Mail types (e.g., RFI, Instruction, Notice)', 'Mail statuses (e.g., Open, Closed, For Review)', 'Mail responses (e.g., Approved, Rejected)']],
		['Contracts', ['Contract types (e.g., Subcontract, Supply, Consultancy)', 'Contract statuses (e.g., Draft, Active, Complete)']],
		['procurement', ['Procurement statuses (e.g., Draft, Tendering, Awarded)', 'Procurement categories (e.g., Trade, Supply, Services)']],
		['Budget Codes', ['Settings']]
	])('%s lists its own items', (tool, texts) => {
		expect(setupItems(tool).map(setupItemText)).toEqual(texts);
	});
});
