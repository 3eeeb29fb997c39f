// Sums the JUnit reports of all suites into the one summary line `make test` ends with.
// Usage: node test-summary.mjs <results-dir> [crashed-suite...]
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const [dir, ...crashed] = process.argv.slice(2);
let passed = 0;
let failed = 0;
const failures = [];

for (const file of readdirSync(dir).filter((f) => f.endsWith('.xml'))) {
	const xml = readFileSync(join(dir, file), 'utf8');
	for (const match of xml.matchAll(/<testcase\b([^>]*?)(\/>|>([\s\S]*?)<\/testcase>)/g)) {
		const attrs = match[1];
		const body = match[3] ?? '';
		if (/<skipped\b/.test(body)) continue;
		if (/<(failure|error)\b/.test(body)) {
			failed++;
			const name = /name="([^"]*)"/.exec(attrs)?.[1] ?? '?';
			failures.push(`${file}: ${name}`);
		} else {
			passed++;
		}
	}
}
for (const suite of crashed) {
	failed++;
	failures.push(`${suite}: the suite stopped before writing its report`);
}
if (failures.length) console.log(`Failed:\n  ${failures.join('\n  ')}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
