"""Makes two projects of Harbour Constructions, "Bench Delete A" and "Bench Delete B", each with
COUNT registered revisions and their stored files (a file record and a small object on disk per
revision, as an upload leaves them), straight into SQLite and the data directory.
Prints "organisationId projectA projectB"."""
import os
import sqlite3
import sys

data, count = sys.argv[1], int(sys.argv[2])
db = sqlite3.connect(os.path.join(data, "ostrel.db"))
org, template = db.execute(
    "SELECT p.organisation_id, pu.template_id FROM projects p JOIN project_users pu "
    "ON pu.project_id = p.id JOIN users u ON u.id = pu.user_id "
    "WHERE p.name = 'Riverside Tower' AND u.email = 'admin@ostrel.test'").fetchone()
user, member = db.execute(
    "SELECT u.id, ou.id FROM users u JOIN organisation_users ou ON ou.user_id = u.id "
    "WHERE u.email = 'admin@ostrel.test' AND ou.organisation_id = ?", (org,)).fetchone()
now = "2026-01-01T00:00:00.000Z"
objects = os.path.join(data, "objects", org)
os.makedirs(objects, exist_ok=True)
body = b"%PDF-1.4\n" + b"x" * 2048 + b"\n%%EOF\n"
made = []
for tag in ("a", "b"):
    project = f"bench-delete-{tag}"
    db.execute("INSERT INTO projects (id, organisation_id, name, created_at) VALUES (?, ?, ?, ?)",
               (project, org, f"Bench Delete {tag.upper()}", now))
    db.execute("INSERT INTO project_organisations (project_id, organisation_id, created_at) "
               "VALUES (?, ?, ?)", (project, org, now))
    db.execute("INSERT INTO project_users (id, project_id, user_id, organisation_user_id, "
               "template_id, created_at) VALUES (?, ?, ?, ?, ?, ?)",
               (f"{project}-admin", project, user, member, template, now))
    ids = [f"bdel-{tag}-{i:06d}" for i in range(count)]
    db.executemany(
        "INSERT INTO files (id, organisation_id, project_id, storage_key, file_name, content_type, "
        "size, uploaded_by, created_at) VALUES (?, ?, ?, ?, ?, 'application/pdf', ?, ?, ?)",
        ((fid, org, project, f"documents/{fid}.pdf", f"{fid}.pdf", len(body), user, now)
         for fid in ids))
    db.executemany(
        "INSERT INTO document_revisions (id, organisation_id, project_id, storage_key, file_name, "
        "content_type, size, document_number, title, revision, revision_date, state, "
        "register_sequence, created_by, author_organisation_user_id, author_organisation_id, "
        "created_at, modified_at) VALUES (?, ?, ?, ?, ?, 'application/pdf', ?, ?, ?, ?, "
        "'2026-01-01', 'registered', ?, ?, ?, ?, ?, ?)",
        ((fid, org, project, f"documents/{fid}.pdf", f"{fid}.pdf", len(body),
          f"BD-{i // 3:06d}", f"Sheet {i // 3}", str(i % 3 + 1), i + 1, user, member, org, now, now)
         for i, fid in enumerate(ids)))
    for fid in ids:
        with open(os.path.join(objects, fid), "wb") as out:
            out.write(body)
    made.append(project)
db.commit()
print(org, *made)
