import { expect, it } from 'vitest';
import { firstPeopleFit } from './first-page';

it.each([
	['', true],
	['userId=m-1&success=Done', true],
	['page=1&size=50', true],
	['size=10', true],
	['page=2', false],
	['search=ana', false],
	['filter_organisation=Kestrel', false],
	['userId=m-1&filter_discipline=architect', false]
])('address ?%s: first people fit → %s', (query, fits) => {
	expect(firstPeopleFit(new URLSearchParams(query))).toBe(fits);
});
