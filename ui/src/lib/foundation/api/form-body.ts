// Form bodies for the desktop transport. WebKitGTK cannot read a FormData that holds a file
// back out of a Request ("Unable to read form data blob"), so the shell's HTTP facility gets
// the multipart/form-data bytes encoded here instead.

const encoder = new TextEncoder();

export interface EncodedForm {
	bytes: Uint8Array<ArrayBuffer>;
	/** The Content-Type header naming the boundary. */
	contentType: string;
}

/** Quotes a field or file name the way browsers do in a form-data header. */
function headerValue(name: string): string {
	return name.replaceAll('\r', '%0D').replaceAll('\n', '%0A').replaceAll('"', '%22');
}

function randomBoundary(): string {
	const bytes = crypto.getRandomValues(new Uint8Array(12));
	return `----OstrelFormBoundary${Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')}`;
}

async function entryBytes(name: string, value: FormDataEntryValue, boundary: string): Promise<Uint8Array[]> {
	const disposition = `Content-Disposition: form-data; name="${headerValue(name)}"`;
	if (typeof value === 'string') {
		return [encoder.encode(`--${boundary}\r\n${disposition}\r\n\r\n`), encoder.encode(value), encoder.encode('\r\n')];
	}
	const type = value.type || 'application/octet-stream';
	const head = `--${boundary}\r\n${disposition}; filename="${headerValue(value.name)}"\r\nContent-Type: ${type}\r\n\r\n`;
	return [encoder.encode(head), new Uint8Array(await value.arrayBuffer()), encoder.encode('\r\n')];
}

/** Encodes a form as multipart/form-data (RFC 7578), files included. */
export async function encodeFormData(form: FormData, boundary = randomBoundary()): Promise<EncodedForm> {
	const pieces: Uint8Array[] = [];
	for (const [name, value] of form.entries()) pieces.push(...(await entryBytes(name, value, boundary)));
	pieces.push(encoder.encode(`--${boundary}--\r\n`));
	const bytes = new Uint8Array(pieces.reduce((total, piece) => total + piece.byteLength, 0));
	let offset = 0;
	for (const piece of pieces) {
		bytes.set(piece, offset);
		offset += piece.byteLength;
	}
	return { bytes, contentType: `multipart/form-data; boundary=${boundary}` };
}
