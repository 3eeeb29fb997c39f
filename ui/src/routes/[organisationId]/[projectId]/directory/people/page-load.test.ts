// The people page asks for its first page's people before the whole list, and only when they
// are what the table shows first at the address it opens at.
import { beforeEach, expect, it, vi } from 'vitest';

const loadScreenData = vi.hoisted(() => vi.fn());
vi.mock('$lib/foundation/screen-data', () => ({ loadScreenData }));

import { load } from './+page';

type LoadEvent = Parameters<typeof load>[0];

function open(query: string) {
	const event = { params: { organisationId: 'o', projectId: 'p' }, url: new URL(`http://app.test/o/p/directory/people${query}`), untrack: <T>(read: () => T) => read() };
	return load(event as unknown as LoadEvent) as { people: Promise<unknown>; firstPeople: Promise<unknown> };
}

const whole = '/api/project/o/p/directory/people';

beforeEach(() => loadScreenData.mockReset());

it('asks for the first people, and for the whole list only once they are here', async () => {
	let arrive: (value: unknown) => void = () => {};
	loadScreenData.mockReturnValueOnce(new Promise((resolve) => (arrive = resolve))).mockResolvedValueOnce({ everyone: true });
	const data = open('?userId=m-1');
	expect(loadScreenData).toHaveBeenCalledTimes(1);
	expect(loadScreenData.mock.calls[0][0]).toBe(`${whole}?first=50`);

	arrive({ some: true });
	expect(await data.firstPeople).toEqual({ some: true });
	expect(await data.people).toEqual({ everyone: true });
	expect(loadScreenData.mock.calls[1][0]).toBe(whole);
	expect(loadScreenData.mock.calls[1][2]).toEqual({ packed: true });
});

it('still reads the whole list when the first people fail', async () => {
	loadScreenData.mockRejectedValueOnce(new Error('offline')).mockResolvedValueOnce({ everyone: true });
	const data = open('');
	await expect(data.firstPeople).rejects.toThrow('offline');
	expect(await data.people).toEqual({ everyone: true });
});

it('reads only the whole list at an address that searches or turns the page', async () => {
	loadScreenData.mockResolvedValue({ everyone: true });
	for (const query of ['?search=ana', '?page=3']) {
		loadScreenData.mockClear();
		const data = open(query);
		expect(data.firstPeople).toBe(data.people);
		expect(loadScreenData).toHaveBeenCalledTimes(1);
		expect(loadScreenData.mock.calls[0][0]).toBe(whole);
	}
});
