// Adds a membership straight into the backend's SQLite file, for set-ups the API cannot make yet.
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Backend } from '../../lib/backend';

function databaseFile(backend: Backend): string {
	const file = readdirSync(backend.dataDir).find((name) => /\.(db|sqlite3?)$/.test(name));
	if (!file) throw new Error(`no SQLite file in ${backend.dataDir}`);
	return join(backend.dataDir, file);
}

const quote = (text: string) => `'${text.replace(/'/g, "''")}'`;

export function addMembership(backend: Backend, email: string, organisationName: string): void {
	const sql = `INSERT INTO organisation_users (id, organisation_id, user_id, template_id, is_admin, created_at)
		SELECT ${quote(`e2e-${Date.now()}`)}, o.id, u.id, NULL, 0, ${quote(new Date().toISOString())}
		FROM organisations o, users u WHERE o.name = ${quote(organisationName)} AND u.email = ${quote(email)};`;
	const run = spawnSync('sqlite3', [databaseFile(backend), sql], { encoding: 'utf8' });
	if (run.status !== 0) throw new Error(`sqlite3 failed: ${run.stderr}`);
}
