// Files for the document tests, built in memory so that the tests carry no binary fixtures,
// and small readers for what the register hands back (ZIP entries, PDF pages).
import { crc32 } from 'node:zlib';

/** A PDF whose pages each show the given lines top to bottom, as a drawing's title block would. */
export function pdfWithLines(pages: string[][]): Buffer {
	const escape = (line: string) => line.replace(/[\\()]/g, (c) => `\\${c}`);
	const pageCount = pages.length;
	const fontId = 3 + pageCount * 2;
	const objects: string[] = [
		'<< /Type /Catalog /Pages 2 0 R >>',
		`<< /Type /Pages /Kids [${pages.map((_, i) => `${3 + i * 2} 0 R`).join(' ')}] /Count ${pageCount} >>`
	];
	pages.forEach((lines, index) => {
		const stream = `BT /F1 12 Tf 72 740 Td 16 TL ${lines.map((line) => `(${escape(line)}) Tj T*`).join(' ')} ET`;
		objects.push(
			`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents ${4 + index * 2} 0 R /Resources << /Font << /F1 ${fontId} 0 R >> >> >>`,
			`<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`
		);
	});
	objects.push('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>');
	let body = '%PDF-1.4\n';
	const offsets: number[] = [];
	objects.forEach((object, index) => {
		offsets.push(body.length);
		body += `${index + 1} 0 obj\n${object}\nendobj\n`;
	});
	const xref = body.length;
	body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
	body += offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('');
	body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
	return Buffer.from(body, 'latin1');
}

/** A drawing sheet with a title block the reading service understands. */
export function titleBlockPdf(block: { number: string; title: string; revision: string; date: string; discipline: string }): Buffer {
	return pdfWithLines([
		[
			block.title.toUpperCase(),
			`DRAWING NO: ${block.number}`,
			`TITLE: ${block.title}`,
			`REV: ${block.revision}`,
			`DATE: ${block.date}`,
			`DISCIPLINE: ${block.discipline}`
		]
	]);
}

/** A ZIP of stored (uncompressed) entries, enough for a word-processing file to be a real archive. */
export function storedZip(entries: Record<string, string>): Buffer {
	const locals: Buffer[] = [];
	const centrals: Buffer[] = [];
	let offset = 0;
	for (const [name, text] of Object.entries(entries)) {
		const nameBytes = Buffer.from(name, 'utf8');
		const data = Buffer.from(text, 'utf8');
		const crc = crc32(data);
		const local = Buffer.alloc(30);
		local.writeUInt32LE(0x04034b50, 0);
		local.writeUInt16LE(20, 4);
		local.writeUInt32LE(crc, 14);
		local.writeUInt32LE(data.length, 18);
		local.writeUInt32LE(data.length, 22);
		local.writeUInt16LE(nameBytes.length, 26);
		const central = Buffer.alloc(46);
		central.writeUInt32LE(0x02014b50, 0);
		central.writeUInt16LE(20, 4);
		central.writeUInt16LE(20, 6);
		central.writeUInt32LE(crc, 16);
		central.writeUInt32LE(data.length, 20);
		central.writeUInt32LE(data.length, 24);
		central.writeUInt16LE(nameBytes.length, 28);
		central.writeUInt32LE(offset, 42);
		locals.push(local, nameBytes, data);
		centrals.push(central, nameBytes);
		offset += local.length + nameBytes.length + data.length;
	}
	const directory = Buffer.concat(centrals);
	const end = Buffer.alloc(22);
	end.writeUInt32LE(0x06054b50, 0);
	end.writeUInt16LE(Object.keys(entries).length, 8);
	end.writeUInt16LE(Object.keys(entries).length, 10);
	end.writeUInt32LE(directory.length, 12);
	end.writeUInt32LE(offset, 16);
	return Buffer.concat([...locals, directory, end]);
}

/** The smallest word-processing document that opens: content types, package relation, body. */
export function minimalDocx(text: string): Buffer {
	const main = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml';
	return storedZip({
		'[Content_Types].xml':
			'<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
			'<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
			`<Override PartName="/word/document.xml" ContentType="${main}"/></Types>`,
		'_rels/.rels':
			'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
			'<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
		'word/document.xml':
			'<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">' +
			`<w:body><w:p><w:r><w:t>${text}</w:t></w:r></w:p></w:body></w:document>`
	});
}

/** Names of a ZIP's entries, read from its central directory. */
export function zipEntryNames(zip: Buffer): string[] {
	const endAt = zip.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
	if (endAt < 0) throw new Error('not a ZIP: no end of central directory');
	const count = zip.readUInt16LE(endAt + 10);
	let at = zip.readUInt32LE(endAt + 16);
	const names: string[] = [];
	for (let i = 0; i < count; i++) {
		if (zip.readUInt32LE(at) !== 0x02014b50) throw new Error(`bad central directory entry ${i}`);
		const nameLength = zip.readUInt16LE(at + 28);
		const extraLength = zip.readUInt16LE(at + 30);
		const commentLength = zip.readUInt16LE(at + 32);
		names.push(zip.toString('utf8', at + 46, at + 46 + nameLength));
		at += 46 + nameLength + extraLength + commentLength;
	}
	return names;
}

/** Page objects in a PDF written without object streams (as the merge writes ours). */
export function pdfPageCount(pdf: Buffer): number {
	return (pdf.toString('latin1').match(/\/Type\s*\/Page(?![a-zA-Z])/g) ?? []).length;
}

/** A building model holding one 4 m × 2 m × 3 m block on the first storey, in IFC4 text form. */
export function blockIfc(): Buffer {
	// Element ids are 22 characters of the format's own base-64 alphabet; any distinct ones do.
	const guid = (n: number) => `0Ostrel0Test0Block00${String(n).padStart(2, '0')}`;
	const lines = [
		`#1=IFCPROJECT('${guid(1)}',$,'Test project',$,$,$,$,(#11),#7);`,
		"#2=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);",
		"#3=IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.);",
		"#4=IFCSIUNIT(*,.VOLUMEUNIT.,$,.CUBIC_METRE.);",
		"#5=IFCSIUNIT(*,.PLANEANGLEUNIT.,$,.RADIAN.);",
		'#7=IFCUNITASSIGNMENT((#2,#3,#4,#5));',
		'#8=IFCCARTESIANPOINT((0.,0.,0.));',
		'#9=IFCDIRECTION((0.,0.,1.));',
		'#10=IFCDIRECTION((1.,0.,0.));',
		"#11=IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#12,$);",
		'#12=IFCAXIS2PLACEMENT3D(#8,#9,#10);',
		`#13=IFCSITE('${guid(2)}',$,'Site',$,$,#14,$,$,.ELEMENT.,$,$,$,$,$);`,
		'#14=IFCLOCALPLACEMENT($,#12);',
		`#15=IFCBUILDING('${guid(3)}',$,'Building',$,$,#16,$,$,.ELEMENT.,$,$,$);`,
		'#16=IFCLOCALPLACEMENT(#14,#12);',
		`#17=IFCBUILDINGSTOREY('${guid(4)}',$,'Level 1',$,$,#18,$,$,.ELEMENT.,0.);`,
		'#18=IFCLOCALPLACEMENT(#16,#12);',
		`#19=IFCRELAGGREGATES('${guid(5)}',$,$,$,#1,(#13));`,
		`#20=IFCRELAGGREGATES('${guid(6)}',$,$,$,#13,(#15));`,
		`#21=IFCRELAGGREGATES('${guid(7)}',$,$,$,#15,(#17));`,
		'#30=IFCCARTESIANPOINT((0.,0.));',
		'#31=IFCAXIS2PLACEMENT2D(#30,$);',
		'#32=IFCRECTANGLEPROFILEDEF(.AREA.,$,#31,4.,2.);',
		'#33=IFCEXTRUDEDAREASOLID(#32,#12,#9,3.);',
		"#34=IFCSHAPEREPRESENTATION(#11,'Body','SweptSolid',(#33));",
		'#35=IFCPRODUCTDEFINITIONSHAPE($,$,(#34));',
		'#36=IFCLOCALPLACEMENT(#18,#12);',
		`#37=IFCBUILDINGELEMENTPROXY('${guid(8)}',$,'Block',$,$,#36,#35,$,$);`,
		`#38=IFCRELCONTAINEDINSPATIALSTRUCTURE('${guid(9)}',$,$,$,(#37),#17);`
	];
	return Buffer.from(
		[
			'ISO-10303-21;',
			'HEADER;',
			"FILE_DESCRIPTION(('ViewDefinition [ReferenceView]'),'2;1');",
			"FILE_NAME('block.ifc','2026-01-01T00:00:00',(''),(''),'','','');",
			"FILE_SCHEMA(('IFC4'));",
			'ENDSEC;',
			'DATA;',
			...lines,
			'ENDSEC;',
			'END-ISO-10303-21;',
			''
		].join('\n')
	);
}
