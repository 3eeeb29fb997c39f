"""Puts 5,000 people of 300 organisations into the demo project Riverside Tower, straight into
SQLite. 2,000 of them (and Nico Norights) hold one project template, "Bench Shared", whose
id is printed with the project's ids: "organisationId projectId templateId"."""
import sqlite3
import sys

db = sqlite3.connect(sys.argv[1])
people = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
organisations = int(sys.argv[3]) if len(sys.argv) > 3 else 300
sharing = 2000
org, project = db.execute(
    "SELECT organisation_id, id FROM projects WHERE name = 'Riverside Tower'").fetchone()
now = "2026-01-01T00:00:00.000Z"
shared = "bench-template-shared"
db.execute("INSERT INTO permission_templates (id, organisation_id, project_id, scope, name, "
           "created_at) VALUES (?, ?, ?, 'project', 'Bench Shared', ?)", (shared, org, project, now))
db.execute("INSERT INTO permission_template_items (template_id, permission_id) VALUES (?, ?)",
           (shared, "p.documents.can_view_documents"))
for o in range(organisations):
    oid = f"bench-org-{o:04d}"
    db.execute("INSERT INTO organisations (id, name, account_type, created_at) VALUES (?, ?, 'guest', ?)",
               (oid, f"Bench Organisation {o:04d}", now))
    db.execute("INSERT INTO project_organisations (project_id, organisation_id, created_at) VALUES (?, ?, ?)",
               (project, oid, now))
for p in range(people):
    uid, ouid, oid = f"bench-user-{p:05d}", f"bench-ou-{p:05d}", f"bench-org-{p % organisations:04d}"
    db.execute("INSERT INTO users (id, email, first_name, last_name, job_title, verified, created_at) "
               "VALUES (?, ?, ?, ?, 'Engineer', 1, ?)",
               (uid, f"bench{p}@ostrel.test", f"First{p}", f"Last{p}", now))
    db.execute("INSERT INTO organisation_users (id, organisation_id, user_id, created_at) VALUES (?, ?, ?, ?)",
               (ouid, oid, uid, now))
    db.execute("INSERT INTO project_users (id, project_id, user_id, organisation_user_id, template_id, "
               "created_at) VALUES (?, ?, ?, ?, ?, ?)",
               (f"bench-pu-{p:05d}", project, uid, ouid, shared if p < sharing else None, now))
db.execute("UPDATE project_users SET template_id = ? WHERE user_id = "
           "(SELECT id FROM users WHERE email = 'norights@ostrel.test') AND project_id = ?",
           (shared, project))
db.commit()
print(org, project, shared)
