// @vitest-environment node
// Node's own fetch parses multipart bodies, so it checks the encoding as a server would.
import { describe, expect, test } from 'vitest';
import { encodeFormData } from './form-body';

describe('encodeFormData', () => {
	test('a file and text fields come back out as they went in', async () => {
		const bytes = new Uint8Array(256).map((_, i) => i);
		const form = new FormData();
		form.append('file', new File([bytes], 'plan "A"\r\n.pdf', { type: 'application/pdf' }));
		form.append('note', 'Level 3 — ÜBERSICHT');
		form.append('blank', new File([], 'empty.bin'));

		const encoded = await encodeFormData(form);
		const parsed = await new Response(encoded.bytes, { headers: { 'Content-Type': encoded.contentType } }).formData();

		const file = parsed.get('file') as File;
		expect(file.name).toBe('plan "A"\r\n.pdf');
		expect(file.type).toBe('application/pdf');
		expect(new Uint8Array(await file.arrayBuffer())).toEqual(bytes);
		expect(parsed.get('note')).toBe('Level 3 — ÜBERSICHT');
		expect(((parsed.get('blank') as File).size)).toBe(0);
		expect(encoded.contentType).toMatch(/^multipart\/form-data; boundary=----OstrelFormBoundary[0-9a-f]{24}$/);
	});
});
