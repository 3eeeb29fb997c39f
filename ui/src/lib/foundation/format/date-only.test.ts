// A date-only value is a calendar day: it must read, store and show as that day west of UTC,
// east of it, and at UTC, on every screen that handles one. Each zone loads the modules afresh,
// since formatters keep the zone they were made in.
import { beforeAll, describe, expect, it, vi } from 'vitest';

const ZONES = ['America/Los_Angeles', 'Pacific/Pago_Pago', 'Australia/Sydney', 'Pacific/Kiritimati', 'UTC'];

// Transformed once here, so that each zone's fresh load below only evaluates them.
beforeAll(() => load(), 120_000);

async function load() {
	vi.resetModules();
	return {
		date: await import('./date'),
		filters: await import('$lib/components/data-table/filters'),
		tableDisplay: await import('$lib/components/data-table/display'),
		display: await import('$lib/components/documents/display'),
		detail: await import('../../../routes/[organisationId]/[projectId]/documents/[documentId]/detail-types'),
		form: await import('../../../routes/[organisationId]/[projectId]/documents/upload/form-state'),
		editForm: await import('../../../routes/[organisationId]/[projectId]/documents/shared/edit-form'),
		supersede: await import('../../../routes/[organisationId]/[projectId]/documents/register/supersede')
	};
}

describe.each(ZONES)('in %s', (zone) => {
	let m: Awaited<ReturnType<typeof load>>;
	beforeAll(async () => {
		process.env.TZ = zone;
		m = await load();
	}, 60_000);

	it('shows a stored revision date as its own day on every screen', () => {
		expect(m.date.formatDate('2026-03-12')).toBe('Mar 12, 2026');
		expect(m.date.formatDate('2026-03-12', 'ordinal')).toBe('12th Mar 2026');
		expect(m.display.revisionDateText('2026-03-12')).toBe('12 Mar 2026');
		// Revision cards show no invented time for a day.
		expect(m.detail.revisionCardDate('2026-03-12')).toBe('Mar 12');
	});

	it.each([
		['2026-03-12', '2026-03-12'],
		['2026-03-12T00:00:00.000Z', '2026-03-12'],
		['2026-12-31T23:30:00+10:00', '2026-12-31'],
		['2026-02-30', null],
		['12/03/2026', null],
		['', null],
		[null, null]
	])('forms keep the day of %s as %s', (stored, day) => {
		expect(m.date.dateOnlyValue(stored)).toBe(day);
		expect(m.form.formFromReply('d1', { revisionDate: stored }).revisionDate).toBe(day);
		expect(m.editForm.editFormFrom('d1', { revisionDate: stored }).revisionDate).toBe(day);
	});

	it('a one-day range filter holds the rows of that day and its chip prints that day', () => {
		const range = m.filters.dayRange('2026-03-12', '2026-03-12');
		const { start, end } = m.filters.rangeTimes(range.from, range.to);
		for (const day of ['2026-03-12']) {
			const time = m.date.timeOf(day);
			expect(time >= start && time <= end).toBe(true);
		}
		for (const day of ['2026-03-11', '2026-03-13']) {
			const time = m.date.timeOf(day);
			expect(time >= start && time <= end).toBe(false);
		}
		expect(m.tableDisplay.dateRangeText(range.from, range.to)).toBe('2026-03-12 – 2026-03-12');
	});

	it('sends the chosen or the local day, never the UTC day of now', () => {
		const earlyMorning = new Date(2026, 2, 12, 0, 30);
		const lateEvening = new Date(2026, 2, 12, 23, 30);
		expect(m.supersede.revisionDateTime('2026-03-12')).toBe('2026-03-12T00:00:00.000Z');
		expect(m.supersede.revisionDateTime('', earlyMorning)).toBe('2026-03-12T00:00:00.000Z');
		expect(m.supersede.revisionDateTime('', lateEvening)).toBe('2026-03-12T00:00:00.000Z');
		expect(m.date.toDateOnly(lateEvening)).toBe('2026-03-12');
	});

	it('still reads a blank-separated time as UTC and shows it in the local zone', () => {
		const instant = Date.UTC(2026, 2, 12, 12, 0);
		expect(m.date.timeOf('2026-03-12 12:00:00')).toBe(instant);
		expect(m.date.formatDate('2026-03-12 12:00:00')).toBe(
			new Intl.DateTimeFormat('en-US', { dateStyle: 'medium' }).format(new Date(instant))
		);
	});
});
