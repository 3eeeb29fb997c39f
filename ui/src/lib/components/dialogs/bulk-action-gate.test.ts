import { describe, expect, it } from 'vitest';
import { BulkActionGate } from './bulk-action-gate.svelte';

describe('BulkActionGate', () => {
	it.each([
		[true, {}, true],
		[false, {}, false],
		[true, { keepSelection: true }, false]
	])('a dialog finishing %s (%j) settles the action as %s', async (finished, options, outcome) => {
		const gate = new BulkActionGate<string>();
		let opened = 0;
		const action = gate.action('Delete', () => opened++, options);
		const settled = action.run(['a', 'b']);
		expect(opened).toBe(1);
		expect(gate.rows).toEqual(['a', 'b']);
		gate.finish(finished);
		expect(await settled).toBe(outcome);
	});

	it('settles an earlier action as failed when another dialog opens over it', async () => {
		const gate = new BulkActionGate<string>();
		const first = gate.action('Delete', () => {}).run(['a']);
		const second = gate.action('Mark Obsolete', () => {}).run(['b']);
		expect(await first).toBe(false);
		expect(gate.rows).toEqual(['b']);
		gate.finish(true);
		expect(await second).toBe(true);
	});
});
