import { describe, expect, test } from 'vitest';
import { createTransferProgress } from './progress';
import {
	FakeFile,
	fakeDeps,
	jsonResponse,
	presignedReply,
	storageReply,
	type ApiHandler,
	type XhrHandler
} from './test-support';
import { uploadFile } from './upload';
import type { XhrOutcome } from './xhr';

const target = { key: 'documents/abc-plan.pdf', projectId: 'p1', organisationId: 'o1' };
const MiB100 = 104_857_600;

/** The backend of a multipart upload: URLs for each part, then a file reference. */
const multipartBackend: ApiHandler = ({ url, json }) => {
	if (url === '/api/files/presigned-multipart-url') return presignedReply(Number(json?.partCount));
	if (url === '/api/files/complete-multipart-upload') return jsonResponse({ documentId: 'doc-9', key: target.key });
	return new Response('unexpected', { status: 500 });
};

const etagged: XhrHandler = (request) => storageReply(200, `"etag-${request.url.split('/').pop()}"`);

describe('choosing the path', () => {
	test.each([
		['web', 524_288_000, 'multipart'],
		['desktop', 524_288_000, 'multipart'],
		['web', 524_287_999, 'single'],
		['desktop', 524_287_999, 'single']
	] as const)('%s, %i bytes goes %s', async (platform, size, path) => {
		const { deps, apiCalls, xhrCalls } = fakeDeps(
			platform,
			(call) => (call.url.startsWith('/api/files/storage') ? jsonResponse({ documentId: 'd' }) : multipartBackend(call)),
			(request) => (request.method === 'POST' ? { kind: 'response', status: 200, text: '{"documentId":"d"}', header: () => null } : etagged(request))
		);
		await uploadFile(new FakeFile('big.bin', size), target, {}, deps);
		const urls = [...apiCalls.map((c) => c.url), ...xhrCalls.map((c) => c.url)];
		if (path === 'multipart') {
			expect(apiCalls[0].json).toMatchObject({ fileSize: size, partCount: 5 });
			expect(xhrCalls).toHaveLength(5);
		} else {
			expect(urls.filter((u) => u.includes('/api/files/storage?key='))).toHaveLength(1);
			expect(urls.some((u) => u.includes('multipart'))).toBe(false);
		}
	});
});

describe('multipart upload', () => {
	test('a 1,000,000,000-byte file goes in 10 strictly ordered parts and completes with their ETags', async () => {
		const file = new FakeFile('site survey.ifc', 1_000_000_000);
		const { deps, apiCalls, xhrCalls } = fakeDeps('web', multipartBackend, etagged);

		const reference = await uploadFile(file, target, {}, deps);

		expect(reference.documentId).toBe('doc-9');
		expect(apiCalls[0].json).toEqual({
			key: target.key,
			contentType: 'application/ifc',
			fileSize: 1_000_000_000,
			partCount: 10,
			projectId: 'p1',
			organisationId: 'o1'
		});
		expect(file.slices).toHaveLength(10);
		expect(file.slices[0]).toEqual([0, MiB100]);
		expect(file.slices[9]).toEqual([9 * MiB100, 1_000_000_000]);
		expect(file.slices[9][1] - file.slices[9][0]).toBe(56_281_600);
		expect(xhrCalls.every((c) => c.method === 'PUT' && !c.withCredentials)).toBe(true);
		const completion = apiCalls[1].json;
		expect(completion).toMatchObject({
			uploadId: 'mp-1',
			key: target.key,
			fileName: 'site survey.ifc',
			contentType: 'application/ifc',
			contentLength: 1_000_000_000,
			projectId: 'p1',
			organisationId: 'o1'
		});
		// The header's quotes are part of the ETag and go back exactly as received.
		expect((completion?.parts as unknown[])[0]).toEqual({ partNumber: 1, etag: '"etag-1"' });
		expect((completion?.parts as Array<{ partNumber: number }>).map((p) => p.partNumber)).toEqual([
			1, 2, 3, 4, 5, 6, 7, 8, 9, 10
		]);
	});

	test('progress follows the bytes of finished parts plus the part in flight, with no speed', async () => {
		const record = createTransferProgress();
		const seen: number[] = [];
		const { deps } = fakeDeps('web', multipartBackend, (request) => {
			request.onUploadProgress?.(MiB100 / 2, MiB100);
			seen.push(record.progress);
			return etagged(request);
		});
		await uploadFile(new FakeFile('a.bin', 5 * MiB100), target, { progress: record }, deps);
		expect(seen).toEqual([10, 30, 50, 70, 90]);
		expect(record.progress).toBe(100);
		expect(record.speed).toBeUndefined();
	});

	test.each<[string, XhrOutcome, string]>([
		['204 with an ETag succeeds', storageReply(204, 'W/"x"'), ''],
		['200 without an ETag fails the file', storageReply(200), 'No ETag returned from part upload'],
		['another status fails with it', storageReply(500, '"x"'), 'Part 1 upload failed: 500'],
		['a network failure', { kind: 'network-error' }, 'Part 1 network error']
	])('a part answered %s', async (_, reply, error) => {
		const record = createTransferProgress();
		const { deps, apiCalls } = fakeDeps('web', multipartBackend, () => reply);
		const upload = uploadFile(new FakeFile('a.bin', 524_288_000), target, { progress: record }, deps);
		if (error === '') {
			await expect(upload).resolves.toMatchObject({ documentId: 'doc-9' });
		} else {
			await expect(upload).rejects.toThrow(error);
			expect(record.error).toBe(error);
			expect(apiCalls.map((c) => c.url)).not.toContain('/api/files/complete-multipart-upload');
		}
	});

	test('cancelling between two parts stops before the next PUT and sends no completion', async () => {
		const controller = new AbortController();
		const record = createTransferProgress();
		const { deps, apiCalls, xhrCalls } = fakeDeps('web', multipartBackend, (request) => {
			controller.abort();
			return etagged(request);
		});
		const upload = uploadFile(new FakeFile('a.bin', 524_288_000), target, { signal: controller.signal, progress: record }, deps);
		await expect(upload).rejects.toThrow('Upload cancelled');
		expect(xhrCalls).toHaveLength(1);
		expect(apiCalls.map((c) => c.url)).toEqual(['/api/files/presigned-multipart-url']);
		expect(record.error).toBe('Upload cancelled');
	});

	test('aborting the part in flight reads as a cancelled upload', async () => {
		const { deps } = fakeDeps('web', multipartBackend, () => ({ kind: 'aborted' }));
		await expect(uploadFile(new FakeFile('a.bin', 524_288_000), target, {}, deps)).rejects.toThrow('Upload cancelled');
	});

	test.each([
		['the reply error', jsonResponse({ success: false, error: 'Project is archived' }, 400), 'Project is archived'],
		['the fallback without one', new Response('nope', { status: 502 }), 'Failed to get multipart upload URLs'],
		['the fallback for a reply without parts', jsonResponse({ uploadId: 'x', parts: [] }), 'Failed to get multipart upload URLs']
	])('a refused URL request reports %s', async (_, reply, error) => {
		const { deps, xhrCalls } = fakeDeps('web', () => reply, etagged);
		await expect(uploadFile(new FakeFile('a.bin', 524_288_000), target, {}, deps)).rejects.toThrow(error);
		expect(xhrCalls).toHaveLength(0);
	});

	test('a refused completion reports its own text', async () => {
		const { deps } = fakeDeps(
			'web',
			(call) => (call.url.endsWith('presigned-multipart-url') ? multipartBackend(call) : jsonResponse({ error: 'x' }, 500)),
			etagged
		);
		await expect(uploadFile(new FakeFile('a.bin', 524_288_000), target, {}, deps)).rejects.toThrow(
			'Failed to complete multipart upload'
		);
	});
});

describe('single-request upload', () => {
	const okXhr: XhrOutcome = { kind: 'response', status: 200, text: '{"documentId":"d1"}', header: () => null };

	function replyOn(platform: 'web' | 'desktop', status: number, body: string) {
		return fakeDeps(
			platform,
			() => new Response(body, { status }),
			() => ({ kind: 'response', status, text: body, header: () => null })
		);
	}

	test.each([
		['web', 403, '{"success":false,"error":"Storage allowance used up"}', 'Storage allowance used up'],
		['desktop', 403, '{"success":false,"error":"Storage allowance used up"}', 'Storage allowance used up'],
		['web', 403, '<html>Forbidden</html>', 'Storage limit exceeded'],
		['desktop', 403, '', 'Storage limit exceeded'],
		['web', 500, '{"error":"boom"}', 'Upload failed: 500'],
		['desktop', 201, '{"documentId":"d1"}', 'Upload failed: 201'],
		['web', 200, 'not json', 'Failed to parse response']
	] as const)('%s, status %i with %s fails with "%s"', async (platform, status, body, error) => {
		const record = createTransferProgress();
		const { deps } = replyOn(platform, status, body);
		await expect(uploadFile(new File(['x'], 'a.pdf'), target, { progress: record }, deps)).rejects.toThrow(error);
		expect(record.error).toBe(error);
	});

	test('attachment forms may accept any 2xx', async () => {
		const { deps } = replyOn('desktop', 201, '{"documentId":"d1"}');
		await expect(uploadFile(new File(['x'], 'a.pdf'), target, { accept: 'any-2xx' }, deps)).resolves.toEqual({ documentId: 'd1' });
	});

	test('desktop sends a form through the API client and shows the pulsing bar until it ends', async () => {
		const record = createTransferProgress();
		let duringTransfer: number | undefined;
		const { deps, apiCalls } = fakeDeps(
			'desktop',
			async ({ options }) => {
				duringTransfer = record.progress;
				const form = options.body as FormData;
				expect((form.get('file') as File).name).toBe('logo.svg');
				return jsonResponse({ documentId: 'd2' });
			},
			() => okXhr
		);
		const file = new File(['<svg/>'], 'logo.svg', { type: '' });
		await uploadFile(file, { ...target, key: 'documents/x-logo.svg' }, { progress: record }, deps);
		expect(duringTransfer).toBe(-1);
		expect(record.speed).toBeUndefined();
		expect(record.progress).toBe(100);
		// The "+" of the type must survive as %2B, or the backend would read a blank.
		expect(apiCalls[0].url).toBe(
			'/api/files/storage?key=documents%2Fx-logo.svg&contentType=image%2Fsvg%2Bxml&projectId=p1&organisationId=o1'
		);
	});

	test('desktop network failure and cancellation stop the pulsing bar', async () => {
		const controller = new AbortController();
		const failing = fakeDeps('desktop', () => Promise.reject(new TypeError('Load failed')), () => okXhr);
		const record = createTransferProgress();
		await expect(uploadFile(new File(['x'], 'a.pdf'), target, { progress: record }, failing.deps)).rejects.toThrow(
			'Network error during upload'
		);
		expect(record.progress).toBe(0);
		const cancelled = fakeDeps(
			'desktop',
			() => {
				controller.abort();
				return Promise.reject(new Error('Request cancelled'));
			},
			() => okXhr
		);
		await expect(uploadFile(new File(['x'], 'a.pdf'), target, { signal: controller.signal }, cancelled.deps)).rejects.toThrow(
			'Upload cancelled'
		);
	});

	test('web advances the bar and measures speed, skipping events with no time elapsed', async () => {
		const record = createTransferProgress();
		const { deps, xhrCalls } = fakeDeps('web', () => jsonResponse({}), (request) => {
			request.onUploadProgress?.(250, 1000); // clock +500 ms
			request.onUploadProgress?.(500, 1000); // clock +500 ms
			return okXhr;
		});
		const steps: Array<[number, number | undefined]> = [];
		const now = deps.now;
		deps.now = () => {
			const t = now();
			steps.push([record.progress, record.speed]);
			return t;
		};
		await uploadFile(new File(['x'], 'a.pdf'), target, { progress: record }, deps);
		expect(xhrCalls[0]).toMatchObject({ method: 'POST', withCredentials: true });
		expect(xhrCalls[0].url.startsWith('http://backend.test/api/files/storage?key=')).toBe(true);
		expect(record.speed).toBe(500); // 250 bytes in 0.5 s
		expect(record.progress).toBe(100);
		expect(steps.map(([p]) => p)).toEqual([0, 0, 25]);
	});

	test('a progress event at the same moment as the last leaves speed and progress alone', async () => {
		const record = createTransferProgress();
		const { deps } = fakeDeps('web', () => jsonResponse({}), (request) => {
			request.onUploadProgress?.(900, 1000);
			expect(record.progress).toBe(0);
			expect(record.speed).toBeUndefined();
			return okXhr;
		});
		deps.now = () => 5_000;
		await uploadFile(new File(['x'], 'a.pdf'), target, { progress: record }, deps);
	});

	test('a network failure on the web', async () => {
		const { deps } = fakeDeps('web', () => jsonResponse({}), () => ({ kind: 'network-error' }));
		await expect(uploadFile(new File(['x'], 'a.pdf'), target, {}, deps)).rejects.toThrow('Network error during upload');
	});
});
