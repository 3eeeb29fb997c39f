import { describe, expect, test } from 'vitest';
import { breadcrumbLayout } from './breadcrumb-layout';

describe('breadcrumbLayout', () => {
	test.each([
		['500 px, 5 items folds the middle three', 500, 5, { folded: true, itemWidth: 198 }],
		['2 items never fold, even at 100 px', 100, 2, { folded: false, itemWidth: 50 }],
		['2 items at 500 px', 500, 2, { folded: false, itemWidth: 200 }],
		['3 items with exactly 100 px each stay', 3 * 100 + 2 * 16 + 32, 3, { folded: false, itemWidth: 100 }],
		['3 items one pixel short fold', 3 * 100 + 2 * 16 + 31, 3, { folded: true, itemWidth: (363 - 104) / 2 }],
		['a narrow folded header keeps 80 px ends', 300, 6, { folded: true, itemWidth: 98 }],
		['very narrow folded header', 200, 6, { folded: true, itemWidth: 80 }],
		['wide headers cap items at 200 px', 2000, 4, { folded: false, itemWidth: 200 }]
	])('%s', (_name, width, count, expected) => {
		expect(breadcrumbLayout(width, count)).toEqual(expected);
	});

	test('before the width is known every item gets 50 px', () => {
		expect(breadcrumbLayout(undefined, 5)).toEqual({ folded: false, itemWidth: 50 });
	});
});
