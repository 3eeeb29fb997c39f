import { describe, expect, it } from 'vitest';
import { csvField, toCsv } from './export';
import { docColumns, docs } from './test-fixtures';

describe('CSV', () => {
	it.each([
		['null', null, ''],
		['undefined', undefined, ''],
		['empty text', '', ''],
		['text', 'Roof plan', '"Roof plan"'],
		['text with a comma', 'Stair, east', '"Stair, east"'],
		['text with quotes', 'The "big" one', '"The ""big"" one"'],
		['number', 2048, '2048'],
		['zero', 0, '0'],
		['boolean', false, 'false'],
		['object as JSON', { name: 'Ada', email: 'a@b' }, '"{""name"":""Ada"",""email"":""a@b""}"'],
		['list as JSON', ['x', 'y'], '"[""x"",""y""]"'],
		['formula-like text', '=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"']
	])('%s', (_, value, expected) => {
		expect(csvField(value)).toBe(expected);
	});

	it('writes a header line of column ids and one line per record', () => {
		const columns = docColumns.filter((column) => ['documentNumber', 'documentName', 'size', 'author'].includes(column.id));
		expect(toCsv(columns, docs.slice(0, 2)).split('\n')).toEqual([
			'documentNumber,documentName,size,author',
			'"D-3","Roof plan",2048,"{""name"":""Ada""}"',
			'"D-1","Level 1",,'
		]);
	});
});
