// Page-side helper that runs one request through the shell's HTTP facility, the way
// the UI's API client does: open, send, then read chunks until the end flag.
export const shellFetchSource = `
async function shellFetch(url, init = {}) {
  const bridge = window.__OSTREL__;
  const { body, ...options } = init;
  const { rid } = await bridge.invoke('http.fetch',
    { method: 'GET', headers: [], ...options, url }, body ? new Uint8Array(body) : undefined);
  const reply = await bridge.invoke('http.fetch_send', { rid });
  const parts = [];
  let reads = 0;
  if (![101, 103, 204, 205, 304].includes(reply.status)) {
    for (;;) {
      const chunk = await bridge.invoke('http.fetch_read_body', { rid: reply.rid });
      reads++;
      if (chunk[chunk.length - 1] === 1) {
        if (chunk.length !== 1) throw new Error('end flag after data');
        break;
      }
      parts.push(chunk.subarray(0, chunk.length - 1));
    }
  }
  const size = parts.reduce((n, p) => n + p.length, 0);
  const all = new Uint8Array(size);
  let at = 0;
  for (const p of parts) { all.set(p, at); at += p.length; }
  return { status: reply.status, statusText: reply.statusText, url: reply.url,
           headers: reply.headers, reads, body: Array.from(all) };
}`;
