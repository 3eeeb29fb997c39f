import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../testing/fake-bridge';
import { apiBaseUrl, apiFetch, detectPlatform, downloadFile, notifyDesktop, resolveApiUrl } from './index';
import { resetNotificationPermission } from './notify';

afterEach(() => {
	removeFakeBridge();
	vi.restoreAllMocks();
});

describe('platform and URLs', () => {
	test('a plain browser is "web" and keeps requests on its own origin', () => {
		expect(detectPlatform()).toBe('web');
		expect(apiBaseUrl()).toBe('');
		expect(resolveApiUrl('/api/layout')).toBe('/api/layout');
	});

	test('either bridge global makes the desktop', () => {
		window.__OSTREL_INTERNALS__ = {};
		expect(detectPlatform()).toBe('desktop');
	});

	test.each([
		['/api/layout', 'https://api.ostrel.test/api/layout'],
		['blob:ostrel-app://localhost/1234', 'blob:ostrel-app://localhost/1234'],
		['data:text/plain,hi', 'data:text/plain,hi'],
		['http://files.test/a.pdf', 'http://files.test/a.pdf'],
		['https://files.test/a.pdf', 'https://files.test/a.pdf']
	])('on the desktop %s resolves to %s (one trailing slash of the base removed)', (input, expected) => {
		installFakeBridge({ status: 200 });
		expect(resolveApiUrl(input)).toBe(expected);
	});
});

describe('apiFetch headers', () => {
	const sentHeaders = async (options: Parameters<typeof apiFetch>[1]) => {
		const shell = installFakeBridge({ status: 200 });
		await apiFetch('/api/x', options);
		const open = shell.calls.find((call) => call.command === 'http.fetch');
		return new Map((open?.args?.headers as [string, string][]).map(([k, v]) => [k.toLowerCase(), v]));
	};

	test('a POST with a JSON text and no headers is sent as JSON', async () => {
		const headers = await sentHeaders({ method: 'post', body: '{"a":1}' });
		expect(headers.get('content-type')).toBe('application/json');
	});

	test('a POST of form data carries the form boundary, not JSON', async () => {
		const form = new FormData();
		form.set('name', 'x');
		const headers = await sentHeaders({ method: 'POST', body: form });
		expect(headers.get('content-type')).toMatch(/^multipart\/form-data; boundary=/);
	});

	test('a GET never gets a content type', async () => {
		const headers = await sentHeaders({});
		expect(headers.has('content-type')).toBe(false);
	});

	test("the caller's own Content-Type wins", async () => {
		const headers = await sentHeaders({ method: 'PUT', body: 'a=1', headers: { 'Content-Type': 'text/plain' } });
		expect(headers.get('content-type')).toBe('text/plain');
	});

	test('the browser sends with credentials and the method in upper case', async () => {
		const spy = vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('{}'));
		await apiFetch('/api/x', { method: 'delete' });
		expect(spy).toHaveBeenCalledWith('/api/x', expect.objectContaining({ method: 'DELETE', credentials: 'include' }));
	});
});

describe('apiFetch through the shell', () => {
	test('sends the body bytes and shell-only options, and reads the streamed body', async () => {
		const shell = installFakeBridge({ status: 201, statusText: 'Created', headers: [['X-A', '1']], chunks: ['{"ok"', ':true}'] });
		const response = await apiFetch('/api/items', { method: 'POST', body: '{"n":1}', maxRedirections: 3 });
		expect(response.status).toBe(201);
		expect(response.url).toBe('https://api.ostrel.test/api/items');
		expect(response.headers.get('x-a')).toBe('1');
		expect(await response.json()).toEqual({ ok: true });
		const open = shell.calls[0];
		expect(open.args).toMatchObject({ method: 'POST', url: 'https://api.ostrel.test/api/items', maxRedirections: 3 });
		expect(new TextDecoder().decode(open.body as Uint8Array)).toBe('{"n":1}');
		expect(shell.commands()).toEqual(['http.fetch', 'http.fetch_send', 'http.fetch_read_body', 'http.fetch_read_body', 'http.fetch_read_body']);
	});

	test('an empty request body is sent as none', async () => {
		const shell = installFakeBridge({ status: 200 });
		await apiFetch('/api/x');
		expect(shell.calls[0].body).toBeUndefined();
	});

	test.each([204, 205, 304])('a %i reply has no body and never reads one', async (status) => {
		const shell = installFakeBridge({ status });
		const response = await apiFetch('/api/x', { method: 'DELETE' });
		expect(response.status).toBe(status);
		expect(response.body).toBeNull();
		expect(shell.commands()).not.toContain('http.fetch_read_body');
	});

	test('a 0-byte body ends after one read returning only the end flag', async () => {
		const shell = installFakeBridge({ status: 200, chunks: [] });
		const response = await apiFetch('/api/x');
		expect(await response.text()).toBe('');
		expect(shell.commands().filter((c) => c === 'http.fetch_read_body')).toHaveLength(1);
	});

	test('a non-2xx status is returned, not thrown', async () => {
		installFakeBridge({ status: 500, chunks: ['{"success":false}'] });
		const response = await apiFetch('/api/x');
		expect(response.ok).toBe(false);
		expect(await response.json()).toEqual({ success: false });
	});
});

describe('aborting', () => {
	test('an already fired signal fails before anything is sent', async () => {
		const shell = installFakeBridge({ status: 200 });
		await expect(apiFetch('/api/x', { signal: AbortSignal.abort() })).rejects.toThrow('Request cancelled');
		expect(shell.calls.filter((c) => c.command.startsWith('http.'))).toHaveLength(0);
	});

	test('aborting before the reply cancels the request', async () => {
		const shell = installFakeBridge({ status: 200 });
		const controller = new AbortController();
		const release = shell.hold();
		const pending = apiFetch('/api/x', { signal: controller.signal });
		await vi.waitFor(() => expect(shell.commands()).toContain('http.fetch'));
		controller.abort();
		release();
		await expect(pending).rejects.toThrow('Request cancelled');
		expect(shell.calls).toContainEqual(expect.objectContaining({ command: 'http.fetch_cancel', args: { rid: 7 } }));
	});

	test('aborting during the body read fails the read and cancels the body', async () => {
		const shell = installFakeBridge({ status: 200, chunks: ['a', 'b'] });
		const controller = new AbortController();
		const response = await apiFetch('/api/x', { signal: controller.signal });
		const reader = response.body!.getReader();
		expect((await reader.read()).done).toBe(false);
		const release = shell.hold();
		const read = reader.read();
		controller.abort();
		release();
		await expect(read).rejects.toThrow('Request cancelled');
		expect(shell.calls).toContainEqual(expect.objectContaining({ command: 'http.fetch_cancel_body', args: { rid: 9 } }));
	});
});

describe('downloadFile', () => {
	test('on the desktop a non-2xx reply throws "Download failed: {status}"', async () => {
		installFakeBridge({ status: 404, chunks: [] });
		await expect(downloadFile('/api/files/1', 'a.pdf')).rejects.toThrow('Download failed: 404');
	});

	test('in a browser it clicks a link to the resolved URL without fetching', async () => {
		const fetchSpy = vi.spyOn(globalThis, 'fetch');
		const clicked: HTMLAnchorElement[] = [];
		vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
			clicked.push(this);
		});
		await downloadFile('/api/files/1', 'a.pdf');
		expect(fetchSpy).not.toHaveBeenCalled();
		expect(clicked[0].download).toBe('a.pdf');
		expect(clicked[0].getAttribute('href')).toBe('/api/files/1');
	});
});

describe('notifyDesktop', () => {
	beforeEach(() => resetNotificationPermission());

	test('shows nothing while the window has the focus', async () => {
		const shell = installFakeBridge({ status: 200 });
		vi.spyOn(document, 'hasFocus').mockReturnValue(true);
		await notifyDesktop('Title', 'Body');
		expect(shell.commands()).not.toContain('notification.notify');
	});

	test('in the background it asks once and notifies', async () => {
		const shell = installFakeBridge({ status: 200 });
		vi.spyOn(document, 'hasFocus').mockReturnValue(false);
		await notifyDesktop('A', 'one');
		await notifyDesktop('B', 'two');
		const notified = shell.calls.filter((c) => c.command === 'notification.notify').map((c) => c.args);
		expect(notified).toEqual([{ title: 'A', body: 'one' }, { title: 'B', body: 'two' }]);
		expect(shell.commands().filter((c) => c === 'notification.request_permission')).toHaveLength(1);
	});
});
