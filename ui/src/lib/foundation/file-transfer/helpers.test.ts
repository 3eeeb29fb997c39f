import { afterEach, describe, expect, test, vi } from 'vitest';
import { contentTypeOf } from './content-type';
import { formatFileSize, formatSpeed } from './display';
import { sanitiseFileName } from './file-name';
import { storageKeys, storedFilePath } from './storage-keys';
import { createUploadId } from './upload-id';

describe('sanitiseFileName', () => {
	test.each([
		['my plan #2 (rev A).pdf', 'my-plan-2-(rev-A).pdf'],
		['a  \t b.pdf', 'a-b.pdf'],
		['#%&{}\\<>*?/$!\'":@+`|=.txt', '-.txt'],
		['x - y.dwg', 'x-y.dwg'],
		['Übersicht_[1].pdf', 'Übersicht_[1].pdf'],
		['a--b', 'a-b']
	])('%s → %s', (name, expected) => {
		expect(sanitiseFileName(name)).toBe(expected);
	});
});

describe('createUploadId', () => {
	afterEach(() => vi.restoreAllMocks());

	test('is 21 URL-safe characters taken from the low 6 bits of random bytes', () => {
		vi.spyOn(crypto, 'getRandomValues').mockImplementation((array) => {
			new Uint8Array(array.buffer, array.byteOffset, array.byteLength).set([0, 25, 26, 51, 52, 61, 62, 63, 64, 255, 128 + 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
			return array;
		});
		expect(createUploadId()).toBe('AZaz09_-A-BAAAAAAAAAA');
	});

	test('differs between calls', () => {
		const ids = new Set(Array.from({ length: 50 }, createUploadId));
		expect(ids.size).toBe(50);
		for (const id of ids) expect(id).toMatch(/^[A-Za-z0-9_-]{21}$/);
	});
});

describe('contentTypeOf', () => {
	test.each([
		['model.IFC', '', 'application/ifc'],
		['plan.pdf', '', 'application/pdf'],
		['spec.docx', '', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document'],
		['photo.JPEG', '', 'image/jpeg'],
		['logo.svg', '', 'image/svg+xml'],
		['archive.rar', '', 'application/x-rar-compressed'],
		['drawing.dwg', '', 'application/octet-stream'],
		['README', '', 'application/octet-stream'],
		['constructor', '', 'application/octet-stream'],
		['plan.pdf', 'application/x-custom', 'application/x-custom']
	])('%s typed "%s" → %s', (name, type, expected) => {
		expect(contentTypeOf({ name, type })).toBe(expected);
	});
});

describe('display', () => {
	test.each([
		[0, '0 B/s'],
		[512, '512.0 B/s'],
		[1024, '1.0 KB/s'],
		[1536, '1.5 KB/s'],
		[5 * 1024 ** 2, '5.0 MB/s'],
		[2.25 * 1024 ** 3, '2.3 GB/s']
	])('speed %d → %s', (speed, expected) => {
		expect(formatSpeed(speed)).toBe(expected);
	});

	test.each([
		[1_048_576, '1.00MB'],
		[5_000_000, '4.77MB'],
		[1_048_575, '1024KB'],
		[1_500, '1KB'],
		[0, '0KB']
	])('size %d → %s', (size, expected) => {
		expect(formatFileSize(size)).toBe(expected);
	});
});

describe('storage keys', () => {
	const name = 'my plan #2 (rev A).pdf';
	test.each([
		[storageKeys.document('U', name), 'documents/U-my-plan-2-(rev-A).pdf'],
		[storageKeys.contractAttachment('C', 'U', name), 'contracts/C/U-my-plan-2-(rev-A).pdf'],
		[storageKeys.variationAttachment('V', 'U', name), 'contracts/V/U-my-plan-2-(rev-A).pdf'],
		[storageKeys.claimAttachment('K', 'U', name), 'contracts/K/U-my-plan-2-(rev-A).pdf'],
		[storageKeys.claimLineNote('C', 'K', 'U', name), 'contracts/C/progress-claims/K/notes/U-my-plan-2-(rev-A).pdf'],
		[storageKeys.claimJustification('C', 'K', 'U', name), 'contracts/C/progress-claims/K/justifications/U-my-plan-2-(rev-A).pdf'],
		[storageKeys.claimCompliance('K', 'U', name), 'contracts/K/compliance/U-my-plan-2-(rev-A).pdf'],
		[storageKeys.claimComment('K', 'U', name), 'contracts/K/comments/U-my-plan-2-(rev-A).pdf'],
		[storageKeys.mailAttachment('U', 'Site Photo.JPG'), 'mail-attachments/U.jpg']
	])('%s', (key, expected) => {
		expect(key).toBe(expected);
	});

	test.each([
		['documents/U-a b.pdf', 'preview', '/api/files/storage/documents%2FU-a%20b.pdf?preview=true'],
		['documents/U-a.pdf', 'download', '/api/files/storage/documents%2FU-a.pdf?download=true'],
		['documents/U-a.pdf', undefined, '/api/files/storage/documents%2FU-a.pdf'],
		['mail-attachments/U.pdf', 'preview', '/api/files/mail-attachments/U.pdf?preview=true']
	] as const)('reads %s for %s at %s', (key, use, expected) => {
		expect(storedFilePath(key, use)).toBe(expected);
	});
});
