import { cleanup, render } from '@testing-library/svelte';
import { afterEach, expect, it } from 'vitest';
import type { RegisterRow } from '$lib/components/documents/types';
import Thumbnail from './Thumbnail.svelte';

afterEach(cleanup);

it('shows a file without a thumbnail as its icon at the larger side of the tile', () => {
	const row = { id: 'd1', fileName: 'specs.docx', contentType: 'application/msword' } as RegisterRow;
	const { container } = render(Thumbnail, { row, organisationId: 'o', projectId: 'p' });
	const icon = container.querySelector('[data-thumbnail] svg') as SVGElement;
	expect(icon.getAttribute('aria-label')).toBe('Word document');
	expect(icon.getAttribute('style')).toContain('width: 178px; height: 178px');
});
